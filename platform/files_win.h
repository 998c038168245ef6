// The Windows file writer's parts: checked calls, names beside the target, the private access list.

#pragma once

#include "file_writer.h"
#include "owner_rules.h"

#include <windows.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "long_path_win.h"

// The Windows file writer's parts: checked calls that fail with a FileWriteError, names of the
// program's own beside the target and the private access list.
namespace tamberly::win {

// Our own files beside the target: the prefix, a random 64-bit number, the suffix.
constexpr std::wstring_view OwnPrefix = L".tamberly-";
constexpr std::wstring_view OwnSuffix = L".tmp";
constexpr std::size_t LongestOwnName =
    OwnPrefix.size() + std::numeric_limits<std::uint64_t>::digits10 + 1 + OwnSuffix.size();

// What a system error code means for the user.
FailureKind kindOf(DWORD code);
[[noreturn]] void fail(DWORD code);
[[noreturn]] void failWithLastError();
// A refusal of the writer's own; a link it is about is named as the user reads it.
[[noreturn]] void refuse(FailureKind kind, const std::wstring& link = {});

// Closes on every way out.
class Handle
{
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    Handle(Handle&& other) noexcept : m_handle(other.release()) {}
    Handle& operator=(Handle&& other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }

    bool valid() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return m_handle; }
    HANDLE release() noexcept { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    // Checked, since a close can be where buffered data first fails to reach the disk.
    void close();

private:
    HANDLE m_handle;
};

std::wstring_view nameOf(std::wstring_view path);
std::wstring folderOf(std::wstring_view path);
// Said before anything is made, since past these limits a system may report the folder missing.
void checkLength(std::wstring_view path);

// The number in decimal digits; to_wstring would bring the C runtime's whole printf along.
inline std::wstring decimal(std::uint64_t number)
{
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + number % 10));
        number /= 10;
    } while (number != 0);
    return digits;
}

// Tries names of our own in the folder until claim takes one: claim says whether the name was free
// and throws on any other failure.
template <typename Claim> std::wstring claimOwnName(const std::wstring& folder, Claim claim)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
        std::wstring path =
            longPathIn(folder, std::wstring(OwnPrefix) + decimal(tag) + std::wstring(OwnSuffix));
        if (claim(path))
            return path;
    }
    fail(ERROR_FILE_EXISTS);
}

// A name of our own in the folder that nothing holds yet.
std::wstring unusedName(const std::wstring& folder);

// Grants the saving user, the system and the administrators alone, as a new file of the Linux
// program is 0600; the folder's inheritable entries are not added.
class PrivateSecurity
{
public:
    PrivateSecurity();
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;

    SECURITY_ATTRIBUTES* attributes() { return &m_attributes; }
    PSECURITY_DESCRIPTOR descriptor() { return &m_descriptor; }

private:
    std::vector<unsigned char> m_user;
    std::vector<unsigned char> m_system;
    std::vector<unsigned char> m_administrators;
    std::vector<unsigned char> m_acl;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

void writeAll(HANDLE file, std::span<const unsigned char> bytes);
// The owner of what the handle holds, as text; fails when the system will not say.
std::string ownerOfHandle(HANDLE handle);

// Every folder on the way that is a link (a junction, a mount point or a symbolic link) is followed
// only when it is the saver's or the system's; another's is refused, naming it.
void checkLinksOnTheWay(const std::wstring& folder, const Saver& saver);

// The folder, opened so that nobody can rename or remove it while it is held.
Handle openFolder(const std::wstring& path);

} // namespace tamberly::win
