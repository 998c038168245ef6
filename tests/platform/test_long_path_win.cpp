// Tests of the Windows long-path helpers.

#include "fixtures_win.h"
#include "long_path_win.h"
#include "utf.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <filesystem>
#include <string>

using namespace tamberly;
using tamberly::testing::TempFolder;

namespace {

// Shown as UTF-8 when a check fails.
std::string shown(const std::wstring& path)
{
    // wchar_t has 16 bits on Windows, so copying unit by unit gives the same UTF-16 text.
    return toUtf8(std::u16string(path.begin(), path.end()));
}

} // namespace

TEST_CASE("a path goes to the system in the long form, clean, with each name kept as it is")
{
    struct Row
    {
        const char* name;
        std::wstring path;
        std::wstring expected;
    };
    // The system does not clean a path that has the long prefix, so slashes, dot steps and doubled
    // separators must be resolved before the prefix is added. In C:\a\..\b\.\c the two dots take
    // away a and the single dot vanishes, which leaves C:\b\c. A path that already has the prefix
    // is expected back unchanged, dot steps included.
    const Row rows[] = {
        {"a folder", L"C:\\Users\\Иван", L"\\\\?\\C:\\Users\\Иван"},
        {"forward slashes and a trailing one", L"c:/Users/a/", L"\\\\?\\c:\\Users\\a"},
        {"a drive's root keeps its separator", L"D:\\", L"\\\\?\\D:\\"},
        {"dot steps", L"C:\\a\\..\\b\\.\\c", L"\\\\?\\C:\\b\\c"},
        {"no climbing above the root", L"C:\\..\\..\\a", L"\\\\?\\C:\\a"},
        {"doubled separators", L"C:\\a\\\\b", L"\\\\?\\C:\\a\\b"},
        {"a name ending in a dot or blank is kept", L"C:\\name. \\x.", L"\\\\?\\C:\\name. \\x."},
        {"a share", L"\\\\server\\share\\keys", L"\\\\?\\UNC\\server\\share\\keys"},
        {"no climbing above the share", L"\\\\server\\share\\a\\..\\..\\b", L"\\\\?\\UNC\\server\\share\\b"},
        {"a share alone", L"\\\\server\\share", L"\\\\?\\UNC\\server\\share"},
        {"a doubled separator before the share", L"\\\\server\\\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {"already long", L"\\\\?\\C:\\a\\..\\b", L"\\\\?\\C:\\a\\..\\b"},
        {"already long, on a share", L"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {"a device", L"\\\\.\\COM1", L"\\\\.\\COM1"},
        // The system names these as devices, whatever the current folder.
        {"a device's name alone", L"COM1", L"\\\\.\\COM1"},
        {"a device's name with an extension", L"nul.txt", L"\\\\.\\nul"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(shown(longPath(row.path)) == shown(row.expected));
        }
    }
}

TEST_CASE("a relative path is taken from the current folder, as the system cleans it")
{
    const TempFolder folder;
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the checks. Windows also refuses to remove a folder while it is a process's current
    // one.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    // No folder named keys is made here: the step into it and back out is resolved in the text of
    // the path alone.
    const std::wstring relative = longPath(L"keys\\..\\x.txt");
    const std::wstring trailing = longPath(L"name. ");
    std::filesystem::current_path(before);
    CHECK(shown(relative) == shown(L"\\\\?\\" + folder.path().native() + L"\\x.txt"));
    // Unlike an absolute path's, its last name loses a trailing dot and blank.
    CHECK(shown(trailing) == shown(L"\\\\?\\" + folder.path().native() + L"\\name"));
}

TEST_CASE("a path is shown to the user without the long form's prefix")
{
    struct Row
    {
        const char* name;
        std::wstring path;
        std::wstring expected;
    };
    const Row rows[] = {
        {"on a drive", L"\\\\?\\C:\\keys\\x.txt", L"C:\\keys\\x.txt"},
        {"on a share", L"\\\\?\\UNC\\server\\share\\x.txt", L"\\\\server\\share\\x.txt"},
        {"already short", L"C:\\x.txt", L"C:\\x.txt"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(shown(readablePath(row.path)) == shown(row.expected));
        }
    }
}

TEST_CASE("a name in a folder has one separator before it, whatever the folder's form")
{
    struct Row
    {
        const char* name;
        std::wstring folder;
        std::wstring expected;
    };
    // The folders come with and without a separator at the end, and with and without the long
    // prefix. A doubled separator would not be collapsed by the system in the long form, and a
    // missing one would join the drive or folder to the file's name, as in C:x.txt.
    const Row rows[] = {
        {"a drive's root", L"C:\\", L"\\\\?\\C:\\x.txt"},
        {"a folder", L"C:\\keys", L"\\\\?\\C:\\keys\\x.txt"},
        {"a long folder with a trailing separator", L"\\\\?\\C:\\keys\\", L"\\\\?\\C:\\keys\\x.txt"},
        {"a long drive without its root's separator", L"\\\\?\\C:", L"\\\\?\\C:\\x.txt"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(shown(longPathIn(row.folder, L"x.txt")) == shown(row.expected));
        }
    }
}
