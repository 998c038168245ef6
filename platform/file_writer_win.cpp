// The file writer seam on Windows.

#include "system_file_writer.h"

#include "files_win.h"

#include "long_path_win.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace tamberly {

namespace {

using namespace win;

// How long to wait before trying once more a step that another program may be holding up.
constexpr DWORD RetryPause = 100;

// What the target names, in the long form: a link is followed to the file it names, which is the
// one replaced.
struct Resolved
{
    std::wstring path;
    bool exists = false;
    DWORD attributes = 0;
};

Resolved resolve(const std::wstring& target)
{
    Resolved resolved{target};
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return resolved;
        fail(error);
    }
    // Opened to learn what it is, not to change it: a device or a folder is never replaced.
    const Handle handle(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        // The name is there, but what it leads to is not; a link made for a folder too.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
            throw FileWriteError(FailureKind::DanglingLink, static_cast<int>(error));
        fail(error);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw FileWriteError(FailureKind::NotRegularFile, 0);
    resolved.exists = true;
    resolved.attributes = information.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The final path comes in the long form already.
        std::optional<std::wstring> final = textOfCall([&](wchar_t* buffer, DWORD size) {
            return GetFinalPathNameByHandleW(handle.get(), buffer, size, FILE_NAME_NORMALIZED);
        });
        if (!final)
            failWithLastError();
        resolved.path = std::move(*final);
        checkLength(resolved.path);
    }
    return resolved;
}

// A move over a file that another program holds open without letting it be deleted is refused as
// access denied; asking for delete access tells that case apart.
FailureKind kindOver(DWORD code, const std::wstring& target)
{
    if (code == ERROR_ACCESS_DENIED) {
        const Handle probe(CreateFileW(target.c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION)
            return FailureKind::FileBusy;
    }
    return kindOf(code);
}

[[noreturn]] void failOver(DWORD code, const std::wstring& target)
{
    throw FileWriteError(kindOver(code, target), static_cast<int>(code));
}

// A path of ours as the user reads it.
NativePath shown(const std::wstring& path)
{
    return nativeOf(readablePath(path));
}

// Whether no program can open the file any more: it is removed, or, once deleted, waits only for
// those that hold it with delete sharing, and the system answers access denied until they let go.
bool gone(const std::wstring& path, bool deleted)
{
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || (deleted && error == ERROR_ACCESS_DENIED);
}

bool markForDeletion(const std::wstring& path)
{
    const Handle file(CreateFileW(path.c_str(), DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FILE_DISPOSITION_INFO disposition{TRUE};
    return file.valid() &&
           SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof(disposition));
}

// The old file, set aside once the new one is in place, holds what the user replaced: it is removed,
// or the user is told where it stayed. A delete can report success and leave the file while another
// program has it mapped, so what counts is whether the file is still there.
void removeSetAside(const std::wstring& backup)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            Sleep(RetryPause);
        if (gone(backup, DeleteFileW(backup.c_str())) || gone(backup, markForDeletion(backup)))
            return;
    }
    throw OldFileLeft(shown(backup));
}

// The old file back under its own name; never over a file that has taken that name meanwhile.
bool putBack(const std::wstring& backup, const std::wstring& target)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            Sleep(RetryPause);
        if (MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return true;
    }
    return false;
}

// The new file into the target's place, replacing what stands there; false with the system's error.
bool moveInto(TemporaryFile& temporary, const std::wstring& target)
{
    return MoveFileExW(temporary.path().c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void moveOver(TemporaryFile& temporary, const std::wstring& target)
{
    if (!moveInto(temporary, target))
        failOver(GetLastError(), target);
    temporary.keep();
}

// The call made for saving over a file: the new file takes the old one's access list, short name,
// streams, encryption and compression. The old file is set aside under a name of our own until the
// new one is in place, so a failure part way can put it back.
void replaceExisting(TemporaryFile& temporary, const std::wstring& target)
{
    const std::wstring backup = unusedName(folderOf(temporary.path()));
    if (ReplaceFileW(target.c_str(), temporary.path().c_str(), backup.c_str(), 0, nullptr, nullptr)) {
        temporary.keep();
        removeSetAside(backup);
        return;
    }
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        // The old file has the backup name already: the new one goes in its place, or the old one back.
        if (!moveInto(temporary, target)) {
            const DWORD moveError = GetLastError();
            const FailureKind kind = kindOver(moveError, target);
            // Neither file may be lost: when the old one cannot go back, the new one stays too, and
            // the user learns where both are.
            if (!putBack(backup, target)) {
                temporary.keep();
                throw FileWriteError(kind, static_cast<int>(moveError), shown(backup),
                                     shown(temporary.path()));
            }
            throw FileWriteError(kind, static_cast<int>(moveError));
        }
        temporary.keep();
        removeSetAside(backup);
        return;
    // Both files kept their names: a volume that cannot replace (FAT, some network shares) still
    // takes a plain move.
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
        moveOver(temporary, target);
        return;
    default:
        failOver(error, target);
    }
}

} // namespace

WriteOutcome SystemFileWriter::replaceFile(const NativePath& target, std::span<const unsigned char> bytes)
{
    const std::wstring given = longPath(wideOf(target));
    checkLength(given);
    const Resolved resolved = resolve(given);
    // A read-only file is one the user keeps from changes; not every system's move refuses it.
    if (resolved.exists && (resolved.attributes & FILE_ATTRIBUTE_READONLY))
        fail(ERROR_ACCESS_DENIED);
    PrivateSecurity security;
    TemporaryFile temporary(folderOf(resolved.path), security.attributes(),
                            resolved.exists && (resolved.attributes & FILE_ATTRIBUTE_ENCRYPTED));
    writeAll(temporary.handle().get(), bytes);
    if (!FlushFileBuffers(temporary.handle().get()))
        failWithLastError();
    temporary.handle().close();
    if (!resolved.exists) {
        moveOver(temporary, resolved.path);
        return {};
    }
    // The old file's hidden, system and archive marks go to the file that takes its place, where
    // the replacing call does not carry them itself.
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((resolved.attributes & kept) &&
        !SetFileAttributesW(temporary.path().c_str(), resolved.attributes & kept))
        failWithLastError();
    keepOwner(resolved.path, temporary.path());
    replaceExisting(temporary, resolved.path);
    return {};
}

} // namespace tamberly
