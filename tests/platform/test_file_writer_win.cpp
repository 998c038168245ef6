// Tests of what only the Windows file writer does; the promise both writers keep is the contract suite.

#include "file_writer_checks.h"
#include "fixtures_win.h"
#include "system_folders.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <sddl.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

using namespace tamberly;
using namespace tamberly::testing;

namespace fs = std::filesystem;

namespace {

// Folders inside each other, their names 60 characters long, until the path is past the length.
fs::path deepFolder(const fs::path& base, std::size_t length)
{
    fs::path folder = base;
    while (folder.native().size() < length) {
        folder /= std::wstring(60, L'д');
        REQUIRE(CreateDirectoryW(whole(folder).c_str(), nullptr));
    }
    return folder;
}

// What replaceFile said of a write that left an old file on the disk: where the old one is, and
// where the new bytes are when they did not reach the target.
fs::path pathOf(const NativePath& path)
{
    return fs::path(std::wstring(path.begin(), path.end()));
}

struct Leftover
{
    std::string what; // "written", "written, old file left", or the kind of failure
    fs::path oldFile;
    fs::path newFile;
};

Leftover replaceLeaving(const fs::path& target, const std::string& content)
{
    try {
        SystemFileWriter().replaceFile(nativeOf(target), bytesOf(content));
    } catch (const OldFileLeft& left) {
        return {"written, old file left", pathOf(left.path()), {}};
    } catch (const FileWriteError& error) {
        CAPTURE(error.code());
        return {kindName(error.kind()), pathOf(error.oldFileMovedTo()), pathOf(error.newFileLeftAt())};
    }
    return {"written", {}, {}};
}

// Under Wine a second file whose name differs from the target's only in case can be made through the
// Unix path of the folder; Windows names are looked up without regard to case, so that file takes the
// target's name the moment the target is moved away, as a file another program makes then would.
// Empty when the system is not Wine.
std::optional<fs::path> unixFormOf(const fs::path& folder)
{
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return std::nullopt;
    char* name = unixName(folder.c_str());
    if (!name)
        return std::nullopt;
    // The path's bytes are the folder's name in UTF-8; the test's own folder names are ASCII.
    std::wstring form = L"\\\\?\\unix";
    for (const char* c = name; *c; ++c)
        form += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    HeapFree(GetProcessHeap(), 0, name);
    return fs::path(form);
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
        std::size_t depth; // how long the folder's path is at least
    };
    constexpr DWORD marks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    const Row rows[] = {
        {"a shorter old file", "x", Line, 0, 0},
        {"no bytes", "old", "", 0, 0},
        {"a hidden file stays hidden", "old", Line, FILE_ATTRIBUTE_HIDDEN, 0},
        {"hidden, system and archive marks stay", "old", Line, marks, 0},
        {"a new file in a folder deeper than 260 characters", std::nullopt, Line, 0, 300},
        {"an old file in a folder deeper than 260 characters", "old", Line, FILE_ATTRIBUTE_HIDDEN, 300},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const TempFolder temp;
            const fs::path folder = deepFolder(temp.path(), row.depth);
            const fs::path target = folder / L"Мой пароль.txt";
            if (row.old) {
                writeFile(target, *row.old);
                if (row.oldAttributes)
                    REQUIRE(SetFileAttributesW(whole(target).c_str(), row.oldAttributes));
            }
            CHECK(kindName(replace(target, row.content)) == "written");
            CHECK(contentOf(target) == row.content);
            CHECK(namesIn(folder) == std::set<std::wstring>{L"Мой пароль.txt"});
            if (row.oldAttributes)
                CHECK((GetFileAttributesW(whole(target).c_str()) & row.oldAttributes) == row.oldAttributes);
        }
    }
}

TEST_CASE("the Windows writer reports what stops it, with the old file as it was and no stray file")
{
    const Refusal rows[] = {
        {"a read-only file",
         [](const fs::path& folder) {
             writeFile(folder / L"x.txt", "old");
             SetFileAttributesW(whole(folder / L"x.txt").c_str(), FILE_ATTRIBUTE_READONLY);
             return folder / L"x.txt";
         },
         FailureKind::ReadOnlyFile},
        {"a path longer than the system takes",
         [](const fs::path& folder) {
             fs::path target = folder;
             while (target.native().size() < 33000)
                 target /= std::wstring(200, L'п');
             return target / L"x.txt";
         },
         FailureKind::PathTooLong},
    };
    checkRefusals(rows, Line);
}

TEST_CASE("a file that another program holds open is reported as busy and stays as it was")
{
    const TempFolder folder;
    const fs::path target = folder.path() / L"Мой пароль.txt";
    writeFile(target, "old");
    {
        ChildProcess holder(L"hold \"" + target.native() + L"\"");
        REQUIRE(holder.readLine() == "ready");
        CHECK(kindName(replace(target, Line)) == "FileBusy");
        CHECK(contentOf(target) == "old");
        CHECK(namesIn(folder.path()) == std::set<std::wstring>{L"Мой пароль.txt"});
        CHECK(holder.finish() == 0);
    }
    // Once the other program lets go, the same save goes through.
    CHECK(kindName(replace(target, Line)) == "written");
    CHECK(contentOf(target) == Line);
}

TEST_CASE("an old file that cannot be removed once the new one is in place is named, not left in silence")
{
    // Another program has the old file mapped: it may be renamed, but not removed, and the system may
    // even report the removal done.
    const TempFolder folder;
    const fs::path target = folder.path() / L"Мой пароль.txt";
    writeFile(target, "old password");
    ChildProcess mapper(L"map \"" + target.native() + L"\"");
    REQUIRE(mapper.readLine() == "ready");

    const Leftover left = replaceLeaving(target, Line);
    CHECK(left.what == "written, old file left");
    CHECK(contentOf(target) == Line);
    // The path is the one the user can type, in the target's folder, and the old content is there.
    CHECK(left.oldFile.parent_path() == folder.path());
    CHECK(contentOf(left.oldFile) == "old password");
    CHECK(namesIn(folder.path()) ==
          std::set<std::wstring>{L"Мой пароль.txt", left.oldFile.filename().native()});
    CHECK(mapper.finish() == 0);
}

TEST_CASE(
    "an old file that cannot be put back keeps its new name, the new file is kept too, and both are named")
{
    const TempFolder folder;
    const std::optional<fs::path> unixFolder = unixFormOf(folder.path());
    if (!unixFolder) {
        MESSAGE("only Wine lets the test give a second file the target's name part way through a save");
        return;
    }
    // The other program's file, held open so that nothing replaces it, and the target beside it.
    writeFile(folder.path() / L"X.TXT", "another program's");
    writeFile(*unixFolder / L"x.txt", "old password");
    REQUIRE(contentOf(folder.path() / L"x.txt") == "old password");
    ChildProcess holder(L"hold \"" + (folder.path() / L"X.TXT").native() + L"\"");
    REQUIRE(holder.readLine() == "ready");

    const Leftover left = replaceLeaving(folder.path() / L"x.txt", Line);
    CHECK(left.what == "FileBusy");
    CHECK(left.oldFile.parent_path() == folder.path());
    CHECK(left.newFile.parent_path() == folder.path());
    CHECK(contentOf(left.oldFile) == "old password");
    CHECK(contentOf(left.newFile) == Line);
    CHECK(contentOf(folder.path() / L"X.TXT") == "another program's");
    CHECK(namesIn(folder.path()) == std::set<std::wstring>{L"X.TXT", left.oldFile.filename().native(),
                                                           left.newFile.filename().native()});
    CHECK(holder.finish() == 0);
}

namespace {

// Sets a folder's access list, written in the system's notation; Wine keeps it as the Unix mode.
void setAccess(const fs::path& folder, const std::wstring& sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    REQUIRE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                 nullptr));
    const bool set = SetFileSecurityW(whole(folder).c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    REQUIRE(set);
}

std::wstring userText()
{
    const std::string text = currentSaver().user;
    return {text.begin(), text.end()};
}

} // namespace

TEST_CASE(
    "a file with another name is replaced by its name alone, unless someone else could have made that name")
{
    struct Row
    {
        const char* name;
        std::wstring othersRights; // what everyone else may do in the folder, in the system's notation
        std::string outcome;
    };
    const Row rows[] = {
        {"a folder only the user may change", L"", "written"},
        {"a folder where everyone may add files", L"(A;;0x1301ff;;;WD)", "HardLinked"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const TempFolder folder;
            const fs::path target = folder.path() / L"Мой пароль.txt";
            const fs::path other = folder.path() / L"другое имя.txt";
            writeFile(target, "old");
            REQUIRE(CreateHardLinkW(whole(other).c_str(), whole(target).c_str(), nullptr));
            setAccess(folder.path(), L"D:P(A;OICI;FA;;;" + userText() + L")" + row.othersRights);

            CHECK(kindName(replace(target, Line)) == row.outcome);
            CHECK(contentOf(target) == (row.outcome == "written" ? Line : "old"));
            // The other name keeps the old file; the password never reaches it.
            CHECK(contentOf(other) == "old");
            CHECK(namesIn(folder.path()) == std::set<std::wstring>{L"Мой пароль.txt", L"другое имя.txt"});
        }
    }
}

TEST_CASE("temporary files an earlier run left are wiped and removed at the next save, and no other file is")
{
    const TempFolder folder;
    const fs::path target = folder.path() / L"Мой пароль.txt";
    const std::wstring left = L".tamberly-1234567890.tmp";
    const std::wstring held = L".tamberly-42.tmp";
    const std::wstring notOurs = L".tamberly-notes.tmp";
    for (const std::wstring& name : {left, held, notOurs})
        writeFile(folder.path() / name, "Для всего:old password\r\n");
    // A file another program holds is no leftover: a save going on beside this one holds its own.
    ChildProcess holder(L"hold \"" + (folder.path() / held).native() + L"\"");
    REQUIRE(holder.readLine() == "ready");

    CHECK(kindName(replace(target, Line)) == "written");
    CHECK(contentOf(target) == Line);
    CHECK(namesIn(folder.path()) == std::set<std::wstring>{L"Мой пароль.txt", held, notOurs});
    CHECK(contentOf(folder.path() / held) == "Для всего:old password\r\n");
    CHECK(holder.finish() == 0);
}

TEST_CASE(
    "the folder the list shows is held: it cannot be renamed or removed, and one put at its path is refused")
{
    const TempFolder temp;
    const fs::path parent = temp.path() / L"parent";
    const fs::path shown = parent / L"shown";
    REQUIRE(CreateDirectoryW(parent.c_str(), nullptr));
    REQUIRE(CreateDirectoryW(shown.c_str(), nullptr));
    SystemFolderLister lister;
    const FolderListing listing = lister.list(nativeOf(shown));

    CHECK_FALSE(MoveFileW(shown.c_str(), (parent / L"moved").c_str()));
    CHECK_FALSE(RemoveDirectoryW(shown.c_str()));
    REQUIRE(namesIn(parent) == std::set<std::wstring>{L"shown"});

    // The folder above may still be renamed where the system lets it, and another folder put where
    // the shown one was.
    if (!MoveFileW(parent.c_str(), (temp.path() / L"away").c_str())) {
        MESSAGE("the system keeps the folder above a held one from being renamed");
        return;
    }
    REQUIRE(CreateDirectoryW(parent.c_str(), nullptr));
    REQUIRE(CreateDirectoryW(shown.c_str(), nullptr));
    std::optional<FailureKind> kind;
    try {
        SystemFileWriter(&lister).replaceFile(listing.path + u"\\Мой пароль.txt", bytesOf(Line));
    } catch (const FileWriteError& error) {
        kind = error.kind();
    }
    CHECK(kindName(kind) == "FolderReplaced");
    CHECK(namesIn(shown).empty());
    CHECK(namesIn(temp.path() / L"away" / L"shown").empty());

    // Once the list shows the new folder, the save goes into it.
    const FolderListing again = lister.list(nativeOf(shown));
    SystemFileWriter(&lister).replaceFile(again.path + u"\\Мой пароль.txt", bytesOf(Line));
    CHECK(contentOf(shown / L"Мой пароль.txt") == Line);
}
