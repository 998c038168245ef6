#include "file_writer_win.h"
#include "win_fixtures.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

using namespace tamberly;
using tamberly::testing::TempFolder;

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& content)
{
    std::ofstream(file, std::ios::binary) << content;
}

std::span<const unsigned char> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::string kindName(std::optional<FailureKind> kind)
{
    if (!kind)
        return "written";
    switch (*kind) {
    case FailureKind::NoSpace:
        return "no space";
    case FailureKind::NoPermission:
        return "no permission";
    case FailureKind::ReadOnlyFileSystem:
        return "read-only";
    case FailureKind::FolderMissing:
        return "folder missing";
    case FailureKind::NameTooLong:
        return "name too long";
    case FailureKind::NotRegularFile:
        return "not a regular file";
    case FailureKind::Quota:
        return "quota";
    case FailureKind::IoError:
        return "I/O error";
    case FailureKind::Other:
        break;
    }
    return "other";
}

// What replaceFile did: nothing when it wrote, else the kind of failure it reported.
std::optional<FailureKind> replace(const fs::path& target, const std::string& content)
{
    try {
        WinFileWriter().replaceFile(target, bytesOf(content));
    } catch (const FileWriteError& error) {
        CAPTURE(error.code());
        return error.kind();
    }
    return std::nullopt;
}

const std::string Line = "\xC4\xEB\xFF\x20\xE2\xF1\xE5\xE3\xEE:Rererere\r\n";

} // namespace

TEST_CASE("the Windows writer makes the file hold exactly the bytes, and leaves nothing else")
{
    struct Row
    {
        const char* name;
        std::optional<std::string> old; // the file before, when there is one
        std::string content;
        DWORD oldAttributes;
    };
    const Row rows[] = {
        {"a new file", std::nullopt, Line, 0},
        {"a longer old file is replaced whole", std::string(4096, 'x'), Line, 0},
        {"a shorter old file", "x", Line, 0},
        {"no bytes", "old", "", 0},
        {"a hidden file stays hidden", "old", Line, FILE_ATTRIBUTE_HIDDEN},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const TempFolder folder;
            const fs::path target = folder.path() / L"Мой пароль.txt";
            if (row.old) {
                writeFile(target, *row.old);
                if (row.oldAttributes)
                    REQUIRE(SetFileAttributesW(target.c_str(), row.oldAttributes));
            }
            CHECK(kindName(replace(target, row.content)) == "written");
            CHECK(contentOf(target) == row.content);
            CHECK(folder.names() == std::set<std::wstring>{L"Мой пароль.txt"});
            if (row.oldAttributes)
                CHECK((GetFileAttributesW(target.c_str()) & row.oldAttributes) == row.oldAttributes);
        }
    }
}

TEST_CASE("the Windows writer reports what stops it, with the old file as it was and no stray file")
{
    struct Row
    {
        const char* name;
        // Makes what the folder holds before the write and gives the target.
        std::function<fs::path(const fs::path& folder)> prepare;
        FailureKind kind;
    };
    const Row rows[] = {
        {"a folder that does not exist", [](const fs::path& folder) { return folder / L"none" / L"x.txt"; },
         FailureKind::FolderMissing},
        {"a folder in the target's place",
         [](const fs::path& folder) {
             fs::create_directory(folder / L"x.txt");
             return folder / L"x.txt";
         },
         FailureKind::NotRegularFile},
        {"a read-only file",
         [](const fs::path& folder) {
             writeFile(folder / L"x.txt", "old");
             SetFileAttributesW((folder / L"x.txt").c_str(), FILE_ATTRIBUTE_READONLY);
             return folder / L"x.txt";
         },
         FailureKind::NoPermission},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const TempFolder folder;
            const fs::path target = row.prepare(folder.path());
            const std::set<std::wstring> before = folder.names();
            const bool existed = fs::is_regular_file(target);
            const std::string old = existed ? contentOf(target) : std::string();

            CHECK(kindName(replace(target, Line)) == kindName(row.kind));
            CHECK(folder.names() == before);
            if (existed)
                CHECK(contentOf(target) == old);
        }
    }
}
