// Folders and files for the Windows platform tests.

#pragma once

#include <windows.h>

#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace tamberly::testing {

// Wine answers some questions Windows answers differently (which pages are locked, for one).
inline bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Removes a folder with all it holds, read-only files and folders deeper than 260 characters too;
// the folder is given in the long form.
inline void removeTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW(path.c_str());
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                RemoveDirectoryW(path.c_str());
            else
                removeTree(path);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// A folder of the test's own under the system's temporary folder, removed with all it holds.
class TempFolder
{
public:
    TempFolder()
    {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = base / (L"tamberly-" + std::to_wstring(random()));
            if (CreateDirectoryW(m_path.c_str(), nullptr))
                return;
        }
        throw std::runtime_error("no temporary folder");
    }
    ~TempFolder() { removeTree(L"\\\\?\\" + m_path.native()); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // The names the folder holds.
    std::set<std::wstring> names() const
    {
        std::set<std::wstring> result;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            result.insert(entry.path().filename().wstring());
        return result;
    }

private:
    std::filesystem::path m_path;
};

// The exit code of a crash in the tests' other program.
inline constexpr DWORD ChildCrashCode = 0xE0000042;

// The tests' other program (platform_child_win, beside the test), started with these arguments: a
// process of the same user, whose output is read line by line and whose input, once closed, ends it.
class ChildProcess
{
public:
    explicit ChildProcess(const std::wstring& arguments)
    {
        std::wstring self(MAX_PATH, L'\0');
        self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
        const std::wstring program = std::filesystem::path(self).parent_path() / L"platform_child_win.exe";
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childInput = nullptr;
        HANDLE childOutput = nullptr;
        if (!CreatePipe(&childInput, &m_input, &inherited, 0) ||
            !CreatePipe(&m_output, &childOutput, &inherited, 0))
            throw std::runtime_error("no pipe");
        SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring command = L"\"" + program + L"\" " + arguments;
        PROCESS_INFORMATION started{};
        const bool ok = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                       nullptr, &startup, &started);
        CloseHandle(childInput);
        CloseHandle(childOutput);
        if (!ok)
            throw std::runtime_error("the tests' other program did not start");
        CloseHandle(started.hThread);
        m_process = started.hProcess;
    }
    ~ChildProcess()
    {
        if (m_process && finish() == STILL_ACTIVE)
            TerminateProcess(m_process, 1);
        CloseHandle(m_output);
        if (m_process)
            CloseHandle(m_process);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of its output, without the line end; empty once it has ended.
    std::string readLine()
    {
        std::string line;
        char c = 0;
        DWORD read = 0;
        while (ReadFile(m_output, &c, 1, &read, nullptr) && read == 1 && c != '\n')
            line += c;
        return line;
    }

    // Closes its input and waits a minute at most for it to end: its exit code, or STILL_ACTIVE.
    DWORD finish()
    {
        if (m_input)
            CloseHandle(std::exchange(m_input, nullptr));
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_process, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_process, &code);
        return code;
    }

private:
    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    HANDLE m_process = nullptr;
};

} // namespace tamberly::testing
