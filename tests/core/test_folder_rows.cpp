// Tests of the folder list's rows.

#include "folder_listing.h"
#include "path_style.h"
#include "readable.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using namespace tamberly;

namespace {

// Checks the pure functions behind the save dialog's folder list. folderRows turns a FolderListing
// into indented rows with spoken states, opensAnotherFolder decides whether opening an entry
// changes anything, and folderChain splits a path into the steps from the root down. The tests are
// tables run as subcases, with entry and tenDown building the FolderEntry values that the listings
// are made of. The folderChain table depends on NativePathStyle, because a backslash separates
// folders in one style and belongs to a name in the other.
FolderEntry entry(std::u16string_view name, std::u16string_view path)
{
    return {std::u16string(name), pathOfText(path)};
}

// The root and ten folders down, each named by one letter; the paths as any system spells them.
std::vector<FolderEntry> tenDown()
{
    std::vector<FolderEntry> chain{entry(u"/", u"/")};
    // Starts empty rather than as "/", so the first step gives "/a" and not "//a".
    std::u16string path;
    // Ten letters after the root make eleven entries, the last with the path /a/b/c/d/e/f/g/h/i/j.
    // The row "eleven levels down" spells that same path as its listing's folder, so the two must
    // change together.
    for (char16_t letter = u'a'; letter <= u'j'; ++letter) {
        path += u'/';
        path += letter;
        chain.push_back(entry(std::u16string(1, letter), path));
    }
    return chain;
}

} // namespace

TEST_CASE("folder rows: the chain indented step by step and open, the subfolders one step below it")
{
    struct Row
    {
        const char* name;
        FolderListing listing;
        std::vector<std::u16string> texts;
        std::vector<bool> open;
        // Index of the row for the folder being listed, which is the last one of the chain: 2 for
        // /, media, usb. An empty listing still reports 0, so the index alone does not prove that
        // a row exists.
        std::size_t current;
        // What a screen reader says after each name: a blind user hears which folder is open.
        std::vector<std::u16string> states;
        std::vector<std::size_t> levels;
    };
    // Each level below the first adds two blanks. "usb" on level 3 gets four, and " keys" on level
    // 4 gets six plus the blank of its own name, seven in all.
    const Row rows[] = {
        {"a root with subfolders",
         {pathOfText(u"/"), {entry(u"/", u"/")}, {entry(u"etc", u"/etc"), entry(u"home", u"/home")}},
         {u"/", u"  etc", u"  home"},
         {true, false, false},
         0,
         {u"открыта, уровень 1, текущая папка", u"уровень 2", u"уровень 2"},
         {1, 2, 2}},
        {"two levels down, one subfolder",
         {pathOfText(u"/media/usb"),
          {entry(u"/", u"/"), entry(u"media", u"/media"), entry(u"usb", u"/media/usb")},
          {entry(u" keys", u"/media/usb/ keys")}},
         {u"/", u"  media", u"    usb", u"       keys"},
         {true, true, true, false},
         2,
         {u"открыта, уровень 1", u"открыта, уровень 2", u"открыта, уровень 3, текущая папка", u"уровень 4"},
         {1, 2, 3, 4}},
        {"eleven levels down, none below",
         {pathOfText(u"/a/b/c/d/e/f/g/h/i/j"), tenDown(), {}},
         {u"/", u"  a", u"    b", u"      c", u"        d", u"          e", u"            f",
          u"              g", u"                h", u"                  i", u"                    j"},
         std::vector<bool>(11, true),
         10,
         {u"открыта, уровень 1", u"открыта, уровень 2", u"открыта, уровень 3", u"открыта, уровень 4",
          u"открыта, уровень 5", u"открыта, уровень 6", u"открыта, уровень 7", u"открыта, уровень 8",
          u"открыта, уровень 9", u"открыта, уровень 10", u"открыта, уровень 11, текущая папка"},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"nothing listed", {}, {}, {}, 0, {}, {}},
    };
    for (const Row& row : rows) {
        // doctest tells subcases in a loop apart by their names, so each row of a table needs a
        // name of its own.
        SUBCASE(row.name)
        {
            const FolderRows shown = folderRows(row.listing);
            std::vector<std::u16string> texts;
            std::vector<bool> open;
            std::vector<std::u16string> states;
            std::vector<std::size_t> levels;
            for (const FolderRow& folder : shown.rows) {
                texts.push_back(folder.text);
                open.push_back(folder.open);
                states.push_back(folder.state);
                levels.push_back(folder.level);
            }
            CHECK(texts == row.texts);
            CHECK(open == row.open);
            CHECK(shown.current == row.current);
            CHECK(states == row.states);
            CHECK(levels == row.levels);
            // The whole name stays as it is spelt, leading blanks and all, for tool tips and readers.
            if (!row.listing.children.empty())
                CHECK(shown.rows.back().name == row.listing.children.back().name);
        }
    }
}

TEST_CASE("folder rows: only another folder is opened")
{
    CHECK_FALSE(opensAnotherFolder(pathOfText(u"/home/u"), pathOfText(u"/home/u")));
    CHECK(opensAnotherFolder(pathOfText(u"/home/u"), pathOfText(u"/home")));
    // Paths that differ in case alone count as two folders.
    CHECK(opensAnotherFolder(pathOfText(u"/home/u"), pathOfText(u"/home/U")));
}

TEST_CASE("folder chain: the root, then each folder down to the one given")
{
    struct Row
    {
        const char* name;
        std::u16string folder;
        std::vector<std::u16string> names;
        std::vector<std::u16string> paths;
    };
    std::vector<Row> rows;
    // Both tables are compiled on each platform, but just the one for the platform's own path
    // style is run.
    if constexpr (NativePathStyle == PathStyle::Windows) {
        // The first step keeps its closing backslash, both for a drive ("D:\") and for a server
        // ("\\server\"), while the later steps are bare names.
        rows = {
            {"a drive's root", u"C:\\", {u"C:\\"}, {u"C:\\"}},
            {"two folders down",
             u"D:\\Users\\Анна",
             {u"D:\\", u"Users", u"Анна"},
             {u"D:\\", u"D:\\Users", u"D:\\Users\\Анна"}},
            {"a share",
             u"\\\\server\\share\\keys",
             {u"\\\\server\\", u"share", u"keys"},
             {u"\\\\server\\", u"\\\\server\\share", u"\\\\server\\share\\keys"}},
        };
    } else {
        rows = {
            {"the root", u"/", {u"/"}, {u"/"}},
            {"two folders down", u"/home/анна", {u"/", u"home", u"анна"}, {u"/", u"/home", u"/home/анна"}},
            {"a backslash is part of a name",
             u"/tmp/odd\\",
             {u"/", u"tmp", u"odd\\"},
             {u"/", u"/tmp", u"/tmp/odd\\"}},
        };
    }
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            std::vector<std::u16string> names;
            std::vector<std::u16string> paths;
            for (const FolderEntry& step : folderChain(pathOfText(row.folder))) {
                names.push_back(step.name);
                paths.push_back(shownPath(step.path));
            }
            CHECK(names == row.names);
            CHECK(paths == row.paths);
        }
    }
}
