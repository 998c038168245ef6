#include "system_file_writer.h"

#include "long_path_win.h"
#include "security_win.h"
#include "windows_file_names.h"

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace tamberly {

namespace {

// The longest path the system takes, in the long form.
constexpr std::size_t LongestPath = 32767;
// Our own files beside the target: the prefix, a random 64-bit number, the suffix.
constexpr std::wstring_view OwnPrefix = L".tamberly-";
constexpr std::wstring_view OwnSuffix = L".tmp";
constexpr std::size_t LongestOwnName =
    OwnPrefix.size() + std::numeric_limits<std::uint64_t>::digits10 + 1 + OwnSuffix.size();
// How long to wait before trying once more a step that another program may be holding up.
constexpr DWORD RetryPause = 100;

FailureKind kindOf(DWORD code)
{
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FailureKind::NoSpace;
    case ERROR_ACCESS_DENIED:
        return FailureKind::NoPermission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return FailureKind::FileBusy;
    case ERROR_WRITE_PROTECT:
        return FailureKind::ReadOnlyFileSystem;
    case ERROR_PATH_NOT_FOUND:
        return FailureKind::FolderMissing;
    case ERROR_FILENAME_EXCED_RANGE:
        return FailureKind::PathTooLong;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return FailureKind::IoError;
    default:
        return FailureKind::Other;
    }
}

[[noreturn]] void fail(DWORD code)
{
    throw FileWriteError(kindOf(code), static_cast<int>(code));
}

[[noreturn]] void failWithLastError()
{
    fail(GetLastError());
}

class Handle
{
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }

    bool valid() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return m_handle; }
    // Checked, since a close can be where buffered data first fails to reach the disk.
    void close()
    {
        if (!CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)))
            failWithLastError();
    }

private:
    HANDLE m_handle;
};

std::wstring_view nameOf(std::wstring_view path)
{
    return path.substr(path.rfind(L'\\') + 1);
}

std::wstring folderOf(std::wstring_view path)
{
    return std::wstring(path.substr(0, path.rfind(L'\\')));
}

// Said before anything is made, since past these limits a system may report the folder missing.
void checkLength(std::wstring_view path)
{
    const std::size_t name = nameOf(path).size();
    if (name > WindowsMaxFileNameLength)
        throw FileWriteError(FailureKind::NameTooLong, ERROR_FILENAME_EXCED_RANGE);
    if (path.size() - name + std::max(name, LongestOwnName) >= LongestPath)
        throw FileWriteError(FailureKind::PathTooLong, ERROR_FILENAME_EXCED_RANGE);
}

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
        std::wstring final(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(handle.get(), final.data(), static_cast<DWORD>(final.size()),
                                                 FILE_NAME_NORMALIZED);
        if (length >= final.size()) {
            final.resize(length);
            length = GetFinalPathNameByHandleW(handle.get(), final.data(), static_cast<DWORD>(final.size()),
                                               FILE_NAME_NORMALIZED);
        }
        if (length == 0 || length >= final.size())
            failWithLastError();
        final.resize(length);
        resolved.path = std::move(final);
        checkLength(resolved.path);
    }
    return resolved;
}

// Grants the saving user, the system and the administrators alone, as a new file of the Linux
// program is 0600; the folder's inheritable entries are not added.
class PrivateSecurity
{
public:
    // Each part is checked as it is made, so a failure reports the error of the call that failed.
    PrivateSecurity()
        : m_user(made(userSid())), m_system(made(wellKnownSid(WinLocalSystemSid))),
          m_administrators(made(wellKnownSid(WinBuiltinAdministratorsSid))),
          m_acl(made(accessList(
              {{m_user, FILE_ALL_ACCESS}, {m_system, FILE_ALL_ACCESS}, {m_administrators, FILE_ALL_ACCESS}})))
    {
        if (!InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&m_descriptor, TRUE, reinterpret_cast<ACL*>(m_acl.data()), FALSE) ||
            !SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            failWithLastError();
        m_attributes.lpSecurityDescriptor = &m_descriptor;
    }
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;

    SECURITY_ATTRIBUTES* attributes() { return &m_attributes; }

private:
    static std::vector<unsigned char> made(std::vector<unsigned char> part)
    {
        if (part.empty())
            failWithLastError();
        return part;
    }

    Sid m_user;
    Sid m_system;
    Sid m_administrators;
    std::vector<unsigned char> m_acl;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// Tries names of our own in the folder until claim takes one: claim says whether the name was free
// and throws on any other failure.
template <typename Claim> std::wstring claimOwnName(const std::wstring& folder, Claim claim)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
        std::wstring path =
            longPathIn(folder, std::wstring(OwnPrefix) + std::to_wstring(tag) + std::wstring(OwnSuffix));
        if (claim(path))
            return path;
    }
    fail(ERROR_FILE_EXISTS);
}

// A name of our own in the folder that nothing holds yet.
std::wstring unusedName(const std::wstring& folder)
{
    return claimOwnName(folder, [](const std::wstring& path) {
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return false;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            fail(error);
        return true;
    });
}

// A new, empty file in the target's folder, so the move stays on one volume; removed again unless
// kept. Its name is short whatever the target's, so a long target name fails only where it is made.
// Made encrypted when asked, so that the password never reaches the disk in plain text where the
// old file was kept from it.
class TemporaryFile
{
public:
    TemporaryFile(const std::wstring& folder, SECURITY_ATTRIBUTES* security, bool encrypted)
    {
        const DWORD attributes = encrypted ? FILE_ATTRIBUTE_ENCRYPTED : FILE_ATTRIBUTE_NORMAL;
        m_path = claimOwnName(folder, [&](const std::wstring& path) {
            const HANDLE handle =
                CreateFileW(path.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW, attributes, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                m_handle.emplace(handle);
                return true;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                fail(error);
            return false;
        });
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        m_handle.reset();
        if (!m_kept)
            DeleteFileW(m_path.c_str());
    }

    Handle& handle() { return *m_handle; }
    const std::wstring& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    std::wstring m_path;
    std::optional<Handle> m_handle;
    bool m_kept = false;
};

void writeAll(HANDLE file, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            failWithLastError();
        if (written == 0)
            fail(ERROR_WRITE_FAULT);
        bytes = bytes.subspan(written);
    }
}

// The old file's owner goes to the new one where the system lets this user give it; elsewhere the
// new file stays the user's own.
void keepOwner(const std::wstring& from, const std::wstring& to)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                              nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return;
    SetNamedSecurityInfoW(const_cast<wchar_t*>(to.c_str()), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner,
                          nullptr, nullptr, nullptr);
    LocalFree(descriptor);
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
    const std::wstring readable = readablePath(path);
    return NativePath(readable.begin(), readable.end());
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

void moveOver(TemporaryFile& temporary, const std::wstring& target)
{
    if (!MoveFileExW(temporary.path().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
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
        if (!MoveFileExW(temporary.path().c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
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

void SystemFileWriter::replaceFile(const NativePath& target, std::span<const unsigned char> bytes)
{
    // The core's path holds the same UTF-16 units the wide calls take.
    const std::wstring given = longPath(std::wstring(target.begin(), target.end()));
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
        return;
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
}

} // namespace tamberly
