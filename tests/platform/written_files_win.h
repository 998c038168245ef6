// What the writer suites read and make of files on Windows, in the long form.

#pragma once

#include "security_win.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <set>
#include <string>

namespace tamberly::testing {

// The tests reach every file in the long form themselves, so a folder deeper than 260 characters
// is read as any other; a path given in that form already is kept.
inline std::wstring whole(const std::filesystem::path& path)
{
    return path.native().starts_with(L"\\\\?\\") ? path.native() : L"\\\\?\\" + path.native();
}

inline std::string contentOf(const std::filesystem::path& file)
{
    const HANDLE handle = CreateFileW(whole(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return "<no file>";
    std::string content;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(handle, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        content.append(buffer, read);
    CloseHandle(handle);
    return content;
}

inline void writeFile(const std::filesystem::path& file, const std::string& content)
{
    const HANDLE handle = CreateFileW(whole(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(handle != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(handle);
}

// The names a folder holds.
inline std::set<std::wstring> namesIn(const std::filesystem::path& folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((whole(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Whom a file's access list lets in: "user", "system", "administrators", or another SID as text.
inline std::set<std::string> grantedTo(const std::filesystem::path& file)
{
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    REQUIRE(GetNamedSecurityInfoW(whole(file).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &acl, nullptr, &descriptor) == ERROR_SUCCESS);
    std::set<std::string> granted;
    if (!acl)
        granted.insert("everyone, for want of a list");
    const Sid user = userSid();
    const Sid system = wellKnownSid(WinLocalSystemSid);
    const Sid administrators = wellKnownSid(WinBuiltinAdministratorsSid);
    for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        REQUIRE(GetAce(acl, i, reinterpret_cast<void**>(&header)));
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->SidStart;
        const auto is = [&](const Sid& known) {
            return EqualSid(sid, const_cast<unsigned char*>(known.data()));
        };
        if (is(user)) {
            granted.insert("user");
        } else if (is(system)) {
            granted.insert("system");
        } else if (is(administrators)) {
            granted.insert("administrators");
        } else {
            char* text = nullptr;
            ConvertSidToStringSidA(sid, &text);
            granted.insert(text ? text : "?");
            LocalFree(text);
        }
    }
    LocalFree(descriptor);
    return granted;
}

// Whom a new file may let in.
inline const std::set<std::string> NewFileReaders{"user", "system", "administrators"};

// What a file shows of who may read it and how: its hidden, system and read-only marks.
inline std::string accessOf(const std::filesystem::path& file)
{
    const DWORD attributes = GetFileAttributesW(whole(file).c_str());
    REQUIRE(attributes != INVALID_FILE_ATTRIBUTES);
    std::string marks;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        marks += "hidden ";
    if (attributes & FILE_ATTRIBUTE_SYSTEM)
        marks += "system ";
    if (attributes & FILE_ATTRIBUTE_READONLY)
        marks += "read-only ";
    return marks.empty() ? "no marks" : marks;
}

} // namespace tamberly::testing
