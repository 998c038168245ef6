// The Windows file writer's parts: checked calls, names beside the target, the private access list.

#include "files_win.h"

#include "security_win.h"
#include "windows_file_names.h"

#include <aclapi.h>

#include <algorithm>

namespace tamberly::win {

namespace {

std::vector<unsigned char> made(std::vector<unsigned char> part)
{
    if (part.empty())
        failWithLastError();
    return part;
}

} // namespace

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
    if (!CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)))
        failWithLastError();
}

std::wstring_view nameOf(std::wstring_view path)
{
    return path.substr(path.rfind(L'\\') + 1);
}

std::wstring folderOf(std::wstring_view path)
{
    return std::wstring(path.substr(0, path.rfind(L'\\')));
}

void checkLength(std::wstring_view path)
{
    const std::size_t name = nameOf(path).size();
    if (name > WindowsMaxFileNameLength)
        throw FileWriteError(FailureKind::NameTooLong, ERROR_FILENAME_EXCED_RANGE);
    if (path.size() - name + std::max(name, LongestOwnName) >= LongestPath)
        throw FileWriteError(FailureKind::PathTooLong, ERROR_FILENAME_EXCED_RANGE);
}

PrivateSecurity::PrivateSecurity()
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

} // namespace tamberly::win
