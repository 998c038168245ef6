// Tests of the process hardening on Windows.

#include "fixtures_win.h"
#include "process_hardening.h"
#include "security_win.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <aclapi.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace tamberly;
using tamberly::testing::ChildCrashCode;
using tamberly::testing::ChildProcess;
using tamberly::testing::TempFolder;

namespace {

// What no process but the system's may do to the program.
constexpr DWORD Forbidden = PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_CREATE_THREAD | PROCESS_DUP_HANDLE;

std::string hex(DWORD rights)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%lx", static_cast<unsigned long>(rights));
    return text;
}

} // namespace

TEST_CASE(
    "the hardened process's access list, read back, keeps its memory, threads and handles to the system")
{
    hardenProcess();

    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    REQUIRE(GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &acl, nullptr, &descriptor) == ERROR_SUCCESS);
    // No list at all would let everyone in.
    REQUIRE(acl != nullptr);
    const Sid system = wellKnownSid(WinLocalSystemSid);
    bool systemGranted = false;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        REQUIRE(GetAce(acl, i, reinterpret_cast<void**>(&header)));
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        const bool isSystem =
            EqualSid(const_cast<DWORD*>(&ace->SidStart), const_cast<unsigned char*>(system.data()));
        CAPTURE(i);
        CAPTURE(hex(ace->Mask));
        if (isSystem) {
            systemGranted = (ace->Mask & Forbidden) == Forbidden;
        } else {
            // Nor may anyone else change the list, or be granted everything by a generic right.
            CHECK((ace->Mask & (Forbidden | WRITE_DAC | WRITE_OWNER | GENERIC_ALL | GENERIC_WRITE)) == 0);
        }
    }
    CHECK(systemGranted);
    LocalFree(descriptor);
}

TEST_CASE("another process of the same user may see the hardened process and end it, and no more")
{
    hardenProcess();
    struct Row
    {
        const char* name;
        DWORD rights;
        std::string answer;
    };
    const Row rows[] = {
        {"read its memory", PROCESS_VM_READ, "denied 5"},
        {"write its memory", PROCESS_VM_WRITE | PROCESS_VM_OPERATION, "denied 5"},
        {"start a thread in it", PROCESS_CREATE_THREAD, "denied 5"},
        {"take its handles", PROCESS_DUP_HANDLE, "denied 5"},
        {"everything", PROCESS_ALL_ACCESS, "denied 5"},
        {"see it and wait for it", PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, "opened"},
        {"end it", PROCESS_TERMINATE, "opened"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const std::string rights = hex(row.rights);
            ChildProcess other(L"open " + std::to_wstring(GetCurrentProcessId()) + L" " +
                               std::wstring(rights.begin(), rights.end()));
            CHECK(other.readLine() == row.answer);
            CHECK(other.finish() == 0);
        }
    }
}

// Under Wine an exception that no filter handles ends the process with its code as well, so this
// shows only that the program's filter takes the place of the one there before; what error reporting
// does is seen on Windows alone.
TEST_CASE("the hardened process's own filter replaces the one installed before it, which never runs")
{
    struct Row
    {
        const char* name;
        std::wstring role;
        DWORD exitCode;
        bool markerMade; // the filter that was there before ran
    };
    const Row rows[] = {
        {"hardened", L"crash", ChildCrashCode, false},
        // Shows that the marker tells when the earlier filter runs.
        {"not hardened", L"crash-unhardened", 1, true},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const TempFolder folder;
            const std::filesystem::path marker = folder.path() / L"marker";
            ChildProcess crashing(row.role + L" \"" + marker.native() + L"\"");
            CHECK(hex(crashing.finish()) == hex(row.exitCode));
            CHECK(std::filesystem::exists(marker) == row.markerMade);
        }
    }
}
