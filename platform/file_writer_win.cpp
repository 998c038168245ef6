// The file writer seam on Windows.

#include "system_file_writer.h"

#include "files_win.h"
#include "long_path_win.h"
#include "security_win.h"
#include "temporary_file_win.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

namespace tamberly {

namespace {

using namespace win;

// How long to wait before trying once more a step that another program may be holding up.
constexpr DWORD RetryPause = 100;

// Where the save goes: the folder, held open so that it cannot be renamed or removed under the
// write, the name in it, and what has that name now.
struct Place
{
    std::wstring folderPath; // long form
    Handle folder{INVALID_HANDLE_VALUE};
    std::wstring name;
    bool exists = false;
    DWORD attributes = 0;
};

// The target opened to be looked at, not changed; invalid when nothing has the name.
Handle openTarget(const std::wstring& target, DWORD flags)
{
    Handle handle(CreateFileW(target.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
    if (!handle.valid() && GetLastError() != ERROR_FILE_NOT_FOUND)
        failWithLastError();
    return handle;
}

// A link at the target is followed to the file it names, which is the one replaced, only when it is
// the saver's or the system's. Another user's file is never replaced, nor one with other names where
// another user could have given it one.
Place locate(const std::wstring& given, const Saver& saver)
{
    std::wstring path = given;
    const Handle itself = openTarget(given, FILE_FLAG_OPEN_REPARSE_POINT);
    Handle followed(INVALID_HANDLE_VALUE);
    if (itself.valid()) {
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(itself.get(), &information))
            failWithLastError();
        if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            if (!mayFollowLink(ownerOfHandle(itself.get()), saver))
                refuse(FailureKind::ForeignLink, given);
            followed = openTarget(given, 0);
            // The name is there, but what it leads to is not; a link made for a folder too.
            if (!followed.valid())
                throw FileWriteError(FailureKind::DanglingLink, ERROR_FILE_NOT_FOUND);
            // The final path comes in the long form already.
            std::optional<std::wstring> final = textOfCall([&](wchar_t* buffer, DWORD size) {
                return GetFinalPathNameByHandleW(followed.get(), buffer, size, FILE_NAME_NORMALIZED);
            });
            if (!final)
                failWithLastError();
            path = std::move(*final);
            checkLength(path);
        }
    }
    const HANDLE file = followed.valid() ? followed.get() : itself.get();
    Place place{folderOf(path), openFolder(folderOf(path)), std::wstring(nameOf(path))};
    if (file == INVALID_HANDLE_VALUE)
        return place;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        refuse(FailureKind::NotRegularFile);
    if (!isSaversOwn(ownerOfHandle(file), saver))
        refuse(FailureKind::ForeignFile);
    // A read-only file is one the user keeps from changes; not every system's move refuses it.
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        refuse(FailureKind::ReadOnlyFile);
    if (information.nNumberOfLinks > 1) {
        const std::optional<Descriptor> folderSecurity = securityOf(place.folder.get());
        if (!folderSecurity)
            failWithLastError();
        if (othersMayAddFiles(ownerOf(folderSecurity->get()), entriesOf(folderSecurity->get()), saver))
            refuse(FailureKind::HardLinked);
    }
    place.exists = true;
    place.attributes = information.dwFileAttributes;
    return place;
}

// After the move the target's name in the held folder must lead to the very file written, or the
// save did not happen.
void checkPlaced(const Place& place, const FileId& written)
{
    const Handle named =
        openIn(place.folder.get(), place.name, FILE_READ_ATTRIBUTES,
               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, FILE_OPEN_REPARSE_POINT);
    const std::optional<FileId> id = named.valid() ? fileIdOf(named.get()) : std::nullopt;
    if (!id) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            refuse(FailureKind::SavedFileReplaced);
        // A look that fails says nothing of who has the name: the file is in place as far as the move
        // goes, and the user is told that this could not be confirmed.
        FileWriteError unconfirmed(kindOf(error), static_cast<int>(error));
        unconfirmed.setStanding(Standing::WrittenUnchecked);
        throw unconfirmed;
    }
    if (!(*id == written))
        refuse(FailureKind::SavedFileReplaced);
}

// Whether the volume keeps access lists at all: FAT and exFAT do not, so anyone who reaches the disk
// reads every file on it.
bool keepsAccessLists(HANDLE folder)
{
    DWORD flags = 0;
    return !GetVolumeInformationByHandleW(folder, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ||
           (flags & FILE_PERSISTENT_ACLS);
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

// A new file takes the name only while nothing has it; one that appears meanwhile is not replaced.
void placeNew(TemporaryFile& temporary, const Place& place)
{
    temporary.setDeleteOnClose(false);
    if (!temporary.takeName(place.name)) {
        const DWORD error = GetLastError();
        temporary.setDeleteOnClose(true);
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            refuse(FailureKind::NameTaken);
        fail(error);
    }
    try {
        checkPlaced(place, temporary.id());
    } catch (const FileWriteError& error) {
        // A file that is in place as far as anyone can tell stays; wherever else the file written
        // went, nothing of the password stays in it.
        if (error.standing() == Standing::WrittenUnchecked) {
            temporary.keep();
            throw;
        }
        wipe(temporary.handle());
        temporary.setDeleteOnClose(true);
        throw;
    }
    temporary.keep();
    temporary.close();
}

// The old file's hidden, system and archive marks go to the file that takes its place, where the
// replacing call does not carry them itself; the file is unmarked for deletion and closed, for that
// call takes paths.
void replaceOld(TemporaryFile& temporary, const Place& place)
{
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (place.attributes & kept) {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = place.attributes & kept;
        if (!SetFileInformationByHandle(temporary.handle(), FileBasicInfo, &basic, sizeof(basic)))
            failWithLastError();
    }
    temporary.setDeleteOnClose(false);
    temporary.close();
    // The file written, closed for that call, is found by its ID where its name is not the target's.
    const auto check = [&] {
        try {
            checkPlaced(place, temporary.id());
        } catch (const FileWriteError& error) {
            if (error.standing() != Standing::WrittenUnchecked)
                wipeById(place.folder.get(), temporary.id());
            throw;
        }
    };
    try {
        replaceExisting(temporary, longPathIn(place.folderPath, place.name));
    } catch (const OldFileLeft&) {
        // Saved with the old file beside it, as far as that call goes: only once the name is checked.
        check();
        throw;
    }
    check();
}

// The folder part of the path the save dialog made, as the folder list spells it.
NativePath folderNamed(const NativePath& target)
{
    NativePath folder = target.substr(0, target.rfind(u'\\') == NativePath::npos ? 0 : target.rfind(u'\\'));
    if (folder.ends_with(u':'))
        folder += u'\\';
    return folder;
}

// The folder reached by the path must be the very one the list showed and holds.
void checkShown(HANDLE held, const Place& place, const std::wstring& givenFolder)
{
    std::optional<Handle> own;
    HANDLE reached = place.folder.get();
    // A link at the target leads the save elsewhere; the link itself must be in the shown folder.
    if (place.folderPath != givenFolder)
        reached = own.emplace(openFolder(givenFolder)).get();
    const std::optional<FileId> listed = fileIdOf(held);
    const std::optional<FileId> now = listed ? fileIdOf(reached) : std::nullopt;
    if (!now)
        failWithLastError();
    if (!(*listed == *now))
        refuse(FailureKind::FolderReplaced);
}

} // namespace

WriteOutcome SystemFileWriter::replaceFile(const NativePath& target, std::span<const unsigned char> bytes)
{
    const std::wstring given = longPath(wideOf(target));
    checkLength(given);
    const Saver saver = currentSaver();
    checkLinksOnTheWay(folderOf(given), saver);
    const Place place = locate(given, saver);
    if (const HANDLE held =
            m_shown ? static_cast<HANDLE>(m_shown->shownFolder(folderNamed(target))) : nullptr)
        checkShown(held, place, folderOf(given));
    removeLeftovers(place.folder.get(), place.folderPath, saver);
    PrivateSecurity security;
    TemporaryFile temporary(place.folder.get(), place.folderPath, security.descriptor(),
                            place.exists && (place.attributes & FILE_ATTRIBUTE_ENCRYPTED));
    writeAll(temporary.handle(), bytes);
    if (!FlushFileBuffers(temporary.handle()))
        failWithLastError();
    WriteOutcome outcome;
    outcome.readableByAll = !keepsAccessLists(place.folder.get());
    try {
        if (place.exists)
            replaceOld(temporary, place);
        else
            placeNew(temporary, place);
    } catch (OldFileLeft& left) {
        left.outcome() = outcome;
        throw;
    }
    return outcome;
}

} // namespace tamberly
