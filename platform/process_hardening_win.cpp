// Keeps the password out of crash dumps and away from other processes, on Windows.

#include "process_hardening.h"

#include "long_path_win.h"
#include "security_win.h"

#include <windows.h>

#include <aclapi.h>

#include <string>

// This tool chain's werapi.h does not compile on its own; the two calls as the system documents them.
extern "C" {
HRESULT WINAPI WerAddExcludedApplication(PCWSTR exeName, BOOL allUsers);
HRESULT WINAPI WerSetFlags(DWORD flags);
}

// An exception that escapes everything ends the program at once, as a crash does. This takes the
// place of the runtime's default ending, which would name the exception on a console this program
// does not have, and keeps that ending's name demangler out of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    // The exit code abort gives.
    TerminateProcess(GetCurrentProcess(), 3);
    __builtin_unreachable();
}
} // namespace __gnu_cxx

namespace tamberly {

namespace {

constexpr DWORD WerFaultReportingNoHeap = 1; // WER_FAULT_REPORTING_FLAG_NOHEAP

// What another process of the user may still do: see this one, wait for it and end it, as a task
// manager does; not read or write its memory, start threads in it, take its handles or change these
// rights.
constexpr DWORD UserRights = SYNCHRONIZE | READ_CONTROL | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION |
                             PROCESS_QUERY_LIMITED_INFORMATION;

// Runs in place of error reporting, which would write a dump holding the password; nothing else
// runs after it.
LONG WINAPI endAtOnce(EXCEPTION_POINTERS* pointers)
{
    TerminateProcess(GetCurrentProcess(), pointers->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// What a user without administrator rights can ask of error reporting: to leave this program out
// for that user, and to put no heap into a report of this process. Whether reports are kept as
// local dumps is the administrator's setting alone.
void stayOutOfErrorReports()
{
    WerSetFlags(WerFaultReportingNoHeap);
    // The program may run from a folder deeper than 260 characters; the system cuts a path that does
    // not fit, so the buffer grows until it does.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() > LongestPath)
            return;
        path.resize(path.size() * 2);
    }
    WerAddExcludedApplication(path.substr(path.rfind(L'\\') + 1).c_str(), FALSE);
}

void closeToOtherProcesses()
{
    const Sid system = wellKnownSid(WinLocalSystemSid);
    const Sid user = userSid();
    // Without it the owner could always change the access list, and then read the memory.
    const Sid ownerRights = wellKnownSid(WinCreatorOwnerRightsSid);
    std::vector<unsigned char> acl =
        accessList({{system, PROCESS_ALL_ACCESS}, {user, UserRights}, {ownerRights, UserRights}});
    if (acl.empty())
        return;
    SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                    reinterpret_cast<ACL*>(acl.data()), nullptr);
}

} // namespace

void hardenProcess() noexcept
{
    // No crash box, and a drive without a medium fails the call that reads it, which the save dialog
    // reports in its own words, instead of the system asking to insert a disk.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    SetUnhandledExceptionFilter(endAtOnce);
    stayOutOfErrorReports();
    closeToOtherProcesses();
}

} // namespace tamberly
