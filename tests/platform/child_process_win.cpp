// Another program of the same user, for the tests to start:
//   platform_child_win hold PATH        opens PATH without letting anyone delete or replace it, says
//                                       "ready" and holds it until its input ends
//   platform_child_win map PATH         maps PATH into its memory, letting others rename it, says
//                                       "ready" and keeps it mapped until its input ends
//   platform_child_win crash MARKER     hardens itself as the program does over a filter that was
//                                       there before, then meets an exception nothing handles
//   platform_child_win crash-unhardened MARKER   the same without hardening, to show the marker works
//   platform_child_win open PID RIGHTS  asks for a process with these rights (hexadecimal), says
//                                       "opened" or "denied" with the system's error code
//   platform_child_win open-named NAME RIGHTS   the same for the running program of that file name
//   platform_child_win save PATH LINE   saves LINE and a line end at PATH with the program's writer, says
//                                       "written" or the kind of failure
//   platform_child_win list-save FOLDER NAME LINE   lists FOLDER as the save dialog does, says "listed",
//                                       and once a line comes on its input saves LINE as NAME in the
//                                       listed folder as the program does, saying as save does
//   platform_child_win read-box CLASS ID   reads the text of the control ID of the window of that class
//                                       as a screen reader's edit proxy does (WM_GETTEXT), says "read"
//                                       and the length
//   platform_child_win show-texts CLASS ID   says "text" and the text, in UTF-8, of the control ID of
//                                       every window of that class, as a screen reader reads a message
// The marker is a file that the earlier filter makes when it runs.
#include "failure_kinds.h"
#include "fixtures_win.h"
#include "process_hardening.h"
#include "system_file_writer.h"
#include "system_folders.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cwchar>
#include <string>

namespace {

const wchar_t* marker = nullptr;

void say(const std::string& line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

LONG WINAPI markReached(EXCEPTION_POINTERS*)
{
    CloseHandle(CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    TerminateProcess(GetCurrentProcess(), 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

void waitForInputEnd()
{
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read > 0) {
    }
}

int hold(const wchar_t* path)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        say("failed " + std::to_string(GetLastError()));
        return 1;
    }
    say("ready");
    waitForInputEnd();
    CloseHandle(file);
    return 0;
}

int map(const wchar_t* path)
{
    const HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE mapping = file == INVALID_HANDLE_VALUE
                               ? nullptr
                               : CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view) {
        say("failed " + std::to_string(GetLastError()));
        return 1;
    }
    say("ready");
    waitForInputEnd();
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
    return 0;
}

int crash(bool hardened)
{
    SetUnhandledExceptionFilter(markReached);
    if (hardened)
        tamberly::hardenProcess();
    RaiseException(tamberly::testing::ChildCrashCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}

int open(DWORD pid, const wchar_t* rights)
{
    const HANDLE process = OpenProcess(static_cast<DWORD>(std::wcstoul(rights, nullptr, 16)), FALSE, pid);
    if (!process) {
        say("denied " + std::to_string(GetLastError()));
        return 0;
    }
    CloseHandle(process);
    say("opened");
    return 0;
}

DWORD idOf(const wchar_t* name)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    DWORD id = 0;
    for (bool more = Process32FirstW(snapshot, &entry); more && id == 0;
         more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) == 0)
            id = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return id;
}

int readBox(const wchar_t* windowClass, const wchar_t* id)
{
    const HWND window = FindWindowW(windowClass, nullptr);
    const HWND box = window ? GetDlgItem(window, static_cast<int>(std::wcstol(id, nullptr, 10))) : nullptr;
    if (!box) {
        say("no such box");
        return 1;
    }
    DWORD_PTR length = 0;
    SendMessageTimeoutW(box, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 10000, &length);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR read = 0;
    SendMessageTimeoutW(box, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_BLOCK,
                        10000, &read);
    say("read " + std::to_string(read));
    return 0;
}

struct Wanted
{
    const wchar_t* windowClass;
    int id;
};

BOOL CALLBACK sayText(HWND window, LPARAM wanted)
{
    const auto* looked = reinterpret_cast<const Wanted*>(wanted);
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    const HWND control =
        std::wcscmp(name, looked->windowClass) == 0 ? GetDlgItem(window, looked->id) : nullptr;
    if (!control)
        return TRUE;
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    std::string bytes(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                     nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                        static_cast<int>(bytes.size()), nullptr, nullptr);
    say("text " + bytes);
    return TRUE;
}

int showTexts(const wchar_t* windowClass, const wchar_t* id)
{
    const Wanted wanted{windowClass, static_cast<int>(std::wcstol(id, nullptr, 10))};
    EnumWindows(sayText, reinterpret_cast<LPARAM>(&wanted));
    return 0;
}

int save(const wchar_t* path, const wchar_t* text, const tamberly::SystemFolderLister* shown = nullptr)
{
    std::string line;
    for (const wchar_t* c = text; *c; ++c)
        line += static_cast<char>(*c);
    line += "\r\n";
    const std::u16string target(path, path + std::wcslen(path));
    try {
        tamberly::SystemFileWriter(shown).replaceFile(
            target, {reinterpret_cast<const unsigned char*>(line.data()), line.size()});
    } catch (const tamberly::FileWriteError& error) {
        say(std::string(tamberly::failureKindRow(error.kind()).name));
        return 0;
    }
    say("written");
    return 0;
}

int listAndSave(const wchar_t* folder, const wchar_t* name, const wchar_t* text)
{
    tamberly::SystemFolderLister lister;
    const tamberly::FolderListing listing = lister.list(std::u16string(folder, folder + std::wcslen(folder)));
    say("listed");
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read == 1 && byte != '\n') {
    }
    const std::wstring target = std::wstring(listing.path.begin(), listing.path.end()) + L"\\" + name;
    return save(target.c_str(), text, &lister);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring role = argc > 1 ? argv[1] : L"";
    if (role == L"hold" && argc == 3)
        return hold(argv[2]);
    if (role == L"map" && argc == 3)
        return map(argv[2]);
    if ((role == L"crash" || role == L"crash-unhardened") && argc == 3) {
        marker = argv[2];
        return crash(role == L"crash");
    }
    if (role == L"open" && argc == 4)
        return open(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)), argv[3]);
    if (role == L"open-named" && argc == 4) {
        const DWORD id = idOf(argv[2]);
        if (id == 0) {
            say("not running");
            return 1;
        }
        return open(id, argv[3]);
    }
    if (role == L"show-texts" && argc == 4)
        return showTexts(argv[2], argv[3]);
    if (role == L"save" && argc == 4)
        return save(argv[2], argv[3]);
    if (role == L"list-save" && argc == 5)
        return listAndSave(argv[2], argv[3], argv[4]);
    if (role == L"read-box" && argc == 4)
        return readBox(argv[2], argv[3]);
    say("usage: hold PATH | map PATH | crash MARKER | crash-unhardened MARKER | open PID RIGHTS | open-named "
        "NAME "
        "RIGHTS | save PATH LINE | list-save FOLDER NAME LINE | read-box CLASS ID | show-texts CLASS ID");
    return 2;
}
