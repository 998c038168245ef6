// Tests of the folder lister on Windows.

#include "fixtures_win.h"
#include "folder_listing_checks.h"
#include "runtime_error.h"
#include "system_folders.h"
#include "text_output.h"
#include "texts.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace tamberly;
using namespace tamberly::testing;

namespace fs = std::filesystem;

namespace {

// Copies the path unit by unit, wchar_t being 16 bits wide on Windows, so half of a surrogate pair
// comes through unchanged where a conversion to text could alter or refuse it.
NativePath text(const fs::path& path)
{
    const std::wstring& wide = path.native();
    return {wide.begin(), wide.end()};
}

// Lets a check call text() on a lister's path and on an fs::path alike; this exact match wins over
// a conversion to fs::path. The result refers to the argument, so it must not outlive it.
const NativePath& text(const NativePath& path)
{
    return path;
}

NativePath pathOf(const std::u16string& text)
{
    return text;
}

// The last step of a path.
NativePath nameOf(const NativePath& path)
{
    // Without a separator rfind gives npos, and adding one wraps it to 0, so the whole text is
    // returned. A path ending in a separator gives an empty name.
    return path.substr(path.rfind(u'\\') + 1);
}

// Folders whose names sort differently with and without case, and a file.
struct Tree
{
    Tree()
    {
        // Windows looks names up without regard to case, so an alpha beside Alpha would be the
        // same folder.
        for (const wchar_t* folder : {L"Alpha\\inner", L"beta", L"Charlie", L"delta", L"арбуз", L"Береза"})
            fs::create_directories(root() / folder);
        std::ofstream(root() / L"notes.txt") << "x";
    }

    fs::path root() const { return temp.path() / L"tree"; }
    // The relative part is appended as text, so it has to bring its own separator. That lets the
    // rows pass spellings such as "/Alpha/inner/" for the lister itself to tidy.
    std::u16string path(const std::u16string& relative = {}) const { return text(root()) + relative; }

    TempFolder temp;
};

} // namespace

TEST_CASE("the Windows folder lister gives the chain from the drive's root and the subfolders by name")
{
    struct Row
    {
        const char* name;
        std::u16string asked; // below the tree
        std::u16string shown; // below the tree
        std::vector<std::u16string> children;
    };
    const std::vector<std::u16string> all{u"Alpha", u"beta", u"Charlie", u"delta", u"арбуз", u"Береза"};
    const Row rows[] = {
        {"a folder with subfolders", u"", u"", all},
        {"a trailing separator", u"\\", u"", all},
        {"forward slashes", u"/Alpha/inner/", u"\\Alpha\\inner", {}},
        {"dot segments", u"\\beta\\..", u"", all},
        {"a folder without subfolders", u"\\beta", u"\\beta", {}},
        {"one subfolder", u"\\Alpha", u"\\Alpha", {u"inner"}},
    };
    const Tree tree;
    SystemFolderLister lister;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const std::u16string shown = tree.path(row.shown);
            const FolderListing listing = lister.list(pathOf(tree.path(row.asked)));
            checkListing(listing, shown, row.children);
        }
    }
}

TEST_CASE("a drive's root is its own chain, its name is its path, with the letter in upper case")
{
    SystemFolderLister lister;
    const FolderListing listing = lister.list(u"c:\\");
    CHECK(text(listing.path) == u"C:\\");
    CHECK(names(listing.chain) == std::vector<std::u16string>{u"C:\\"});
    CHECK(paths(listing.chain) == std::vector<std::u16string>{u"C:\\"});
    const std::vector<std::u16string> children = paths(listing.children);
    CHECK(std::find(children.begin(), children.end(), u"C:\\windows") != children.end());
}

TEST_CASE("a folder the Windows lister cannot read is a runtime error that names it")
{
    struct Row
    {
        const char* name;
        std::u16string folder; // below the tree
    };
    const Row rows[] = {
        {"a missing folder", u"\\none"},
        {"a file", u"\\notes.txt"},
        {"a drive that does not exist", u""},
    };
    const Tree tree;
    SystemFolderLister lister;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // The empty folder marks the drive row, whose path lies outside the tree; it needs a
            // machine with no drive Q. Asked for in lower case, the drive is expected in the
            // message as "Q:\".
            const std::u16string folder = row.folder.empty() ? u"q:\\" : tree.path(row.folder);
            std::optional<std::u16string> message;
            try {
                lister.list(pathOf(folder));
            } catch (const RuntimeError& error) {
                message = error.message();
            }
            const std::u16string shown = row.folder.empty() ? u"Q:\\" : folder;
            CHECK(message == std::u16string(texts::FolderUnavailable) + shown);
        }
    }
}

TEST_CASE("the Windows working folder is the current directory, without a trailing separator")
{
    const Tree tree;
    const fs::path before = fs::current_path();
    fs::current_path(tree.root() / L"Alpha");
    const std::u16string working = text(SystemFolderLister().workingFolder());
    // Put back before the check and before the tree is destroyed: Windows does not remove a folder
    // that is a process's current directory.
    fs::current_path(before);
    CHECK(working == tree.path(u"\\Alpha"));
}

TEST_CASE("a folder name with half of a surrogate pair is shown marked and opens exactly that folder")
{
    const TempFolder temp;
    // Half of a pair, which NTFS holds, and the character U+FFFD shown in its place.
    const std::wstring lone = std::wstring(L"chosen") + wchar_t(0xD800);
    const std::wstring lookAlike = L"chosen\uFFFD";
    std::vector<std::wstring> spellings;
    // The order matters: D800 is below FFFD, so the lone half is expected first in the listing
    // too, and the loop below can pair child i with spellings[i].
    for (const std::wstring& name : {lone, lookAlike}) {
        // Made through the system itself: the library's own calls would turn the name into text.
        if (!CreateDirectoryW((temp.path() / name).c_str(), nullptr)) {
            MESSAGE("skipped: this file system holds no folder named with half of a surrogate pair");
            continue;
        }
        // name.back() is turned into a number, so the marker subfolders are "in-55296" for D800
        // and "in-65533" for U+FFFD.
        REQUIRE(CreateDirectoryW((temp.path() / name / (L"in-" + std::to_wstring(name.back()))).c_str(),
                                 nullptr));
        // A name the file system refused is left out, so the test still runs with the one that was
        // made.
        spellings.push_back(name);
    }
    REQUIRE(!spellings.empty());
    SystemFolderLister lister;
    const FolderListing listing = lister.list(text(temp.path()));
    REQUIRE(listing.children.size() == spellings.size());
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        const FolderEntry& child = listing.children[i];
        CHECK(child.name == u"chosen\uFFFD");
        CHECK(child.path == text(temp.path() / spellings[i]));
        const FolderListing inner = lister.list(child.path);
        CHECK(inner.path == child.path);
        REQUIRE(inner.children.size() == 1);
        CHECK(nameOf(inner.children[0].path) == text(L"in-" + std::to_wstring(child.path.back())));
    }
}

TEST_CASE("a folder deeper than 260 characters is listed like any other")
{
    const TempFolder temp;
    std::u16string deep = text(temp.path());
    // Each pass adds 61 units, a separator and 60 letters, and makes that folder before going
    // deeper, since CreateDirectoryW makes a single level. From a base of 40 units the lengths run
    // 101, 162, 223, 284, 345.
    while (deep.size() < 300) {
        deep += u"\\" + std::u16string(60, u'д');
        // The prefix lifts the usual length limit for this call. The variable deep stays without
        // it, because the lister is to be given, and to give back, the plain path.
        REQUIRE(CreateDirectoryW((L"\\\\?\\" + std::wstring(deep.begin(), deep.end())).c_str(), nullptr));
    }
    REQUIRE(CreateDirectoryW((L"\\\\?\\" + std::wstring(deep.begin(), deep.end()) + L"\\ключи").c_str(),
                             nullptr));

    const FolderListing listing = SystemFolderLister().list(pathOf(deep));
    CHECK(text(listing.path) == deep);
    CHECK(paths(listing.chain) == paths(folderChain(pathOfText(deep))));
    CHECK(names(listing.children) == std::vector<std::u16string>{u"ключи"});
    CHECK(paths(listing.children) == std::vector<std::u16string>{deep + u"\\ключи"});
}
