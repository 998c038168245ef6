// The Windows file writer's parts: checked calls, names beside the target, the private access list.

#include "files_win.h"

#include "security_win.h"
#include "windows_file_names.h"

#include <aclapi.h>

#include <algorithm>

namespace tamberly::win {

namespace {

// An empty part counts as a failed call, reported with the thread's last error. It must therefore
// wrap the call directly, before another system call can replace that error.
std::vector<unsigned char> made(std::vector<unsigned char> part)
{
    if (part.empty())
        failWithLastError();
    return part;
}

} // namespace

// Codes without a case become Other, ERROR_FILE_NOT_FOUND among them; fail keeps the number itself
// in the error beside the kind.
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

void Handle::close()
{
    // The handle is given up before the result is looked at, so when this throws the destructor
    // does not close it a second time.
    if (!CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)))
        failWithLastError();
}

std::wstring_view nameOf(std::wstring_view path)
{
    // Without a separator rfind gives npos, and adding 1 wraps it to 0, so the whole path is the
    // name. The view points into the caller's text and lasts no longer than it.
    return path.substr(path.rfind(L'\\') + 1);
}

std::wstring folderOf(std::wstring_view path)
{
    // The separator goes too: \\?\C:\a.txt gives \\?\C:, which openFolder completes again for a
    // drive's root.
    return std::wstring(path.substr(0, path.rfind(L'\\')));
}

void checkLength(std::wstring_view path)
{
    const std::size_t name = nameOf(path).size();
    if (name > WindowsMaxFileNameLength)
        throw FileWriteError(FailureKind::NameTooLong, ERROR_FILENAME_EXCED_RANGE);
    // Our own file stands in the same folder, so the longer of the two names counts.
    // LongestOwnName is 10 + 20 + 4 = 34, so a path of 100 characters with a name of 5 is measured
    // as 95 + 34 = 129.
    if (path.size() - name + std::max(name, LongestOwnName) >= LongestPath)
        throw FileWriteError(FailureKind::PathTooLong, ERROR_FILENAME_EXCED_RANGE);
}

// The members are built in the order the class declares them, so the three identities exist before
// the access list that names them.
PrivateSecurity::PrivateSecurity()
    : m_user(made(userSid())), m_system(made(wellKnownSid(WinLocalSystemSid))),
      m_administrators(made(wellKnownSid(WinBuiltinAdministratorsSid))),
      m_acl(made(accessList(
          {{m_user, FILE_ALL_ACCESS}, {m_system, FILE_ALL_ACCESS}, {m_administrators, FILE_ALL_ACCESS}})))
{
    // The descriptor holds only a pointer to the list's bytes, and the attributes one to the
    // descriptor, so this object must outlive each use of either. The protected flag is what keeps
    // the folder's inheritable entries out.
    if (!InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&m_descriptor, TRUE, reinterpret_cast<ACL*>(m_acl.data()), FALSE) ||
        !SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        failWithLastError();
    m_attributes.lpSecurityDescriptor = &m_descriptor;
}

std::wstring unusedName(const std::wstring& folder)
{
    return claimOwnName(folder, [](const std::wstring& path) {
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return false;
        const DWORD error = GetLastError();
        // Only this error shows the name to be free. Others, such as a missing folder, would meet
        // each further name as well, so they end the search at once.
        if (error != ERROR_FILE_NOT_FOUND)
            fail(error);
        return true;
    });
}

void writeAll(HANDLE file, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        // WriteFile counts in 32 bits, so a larger span goes out in pieces of at most 1 GiB: 2.5
        // GiB as 1, 1 and 0.5 when each is written whole.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            failWithLastError();
        // A success that wrote nothing would leave the span as it was and the loop without an end.
        if (written == 0)
            fail(ERROR_WRITE_FAULT);
        bytes = bytes.subspan(written);
    }
}

[[noreturn]] void refuse(FailureKind kind, const std::wstring& link)
{
    // The code is 0 because no system call failed.
    FileWriteError error(kind, 0);
    if (!link.empty())
        error.setLink(nativeOf(readablePath(link)));
    throw error;
}

std::string ownerOfHandle(HANDLE handle)
{
    const std::optional<Descriptor> security = securityOf(handle);
    if (!security)
        failWithLastError();
    return ownerOf(security->get());
}

// Every folder on the way that is a link (a junction, a mount point or a symbolic link) is followed
// only when it is the saver's or the system's: anyone may make a junction of an empty folder of hers.
void checkLinksOnTheWay(const std::wstring& folder, const Saver& saver)
{
    // Past the long form's prefix and the drive's root.
    for (std::size_t end = folder.find(L'\\', 7);; end = folder.find(L'\\', end + 1)) {
        // Each step is the whole path so far: \\?\C:\a\b is checked as \\?\C:\a, then, with end at
        // npos, in full.
        const std::wstring step = folder.substr(0, end);
        const DWORD attributes = GetFileAttributesW(step.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            // Opened as the link itself, so that the owner read is the link's and not its
            // target's. A handle to a folder needs the backup flag.
            const Handle link(
                CreateFileW(step.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (!link.valid())
                failWithLastError();
            if (!mayFollowLink(ownerOfHandle(link.get()), saver))
                refuse(FailureKind::ForeignFolderLink, step);
        }
        if (end == std::wstring::npos)
            return;
    }
}

// The folder, opened so that nobody can rename or remove it while it is held.
Handle openFolder(const std::wstring& path)
{
    // A drive's root is named with its separator; without it the name is the volume itself.
    const std::wstring named = path.ends_with(L':') ? path + L'\\' : path;
    // Leaving out FILE_SHARE_DELETE is what blocks a rename or removal. Links are followed here,
    // so checkLinksOnTheWay has to come first.
    Handle folder(CreateFileW(
        named.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | READ_CONTROL | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid()) {
        const DWORD error = GetLastError();
        // A missing last folder is reported as a missing file, which kindOf would turn into Other
        // instead of FolderMissing.
        fail(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
    }
    return folder;
}

} // namespace tamberly::win
