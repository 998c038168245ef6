// Tests of the folder lister on Linux.

#include "fixtures_posix.h"
#include "folder_listing_checks.h"
#include "native_path.h"
#include "runtime_error.h"
#include "system_file_writer.h"
#include "system_folders.h"
#include "text_output.h"
#include "texts.h"
#include "utf.h"

#include <doctest/doctest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace tamberly;
using namespace tamberly::testing;

namespace fs = std::filesystem;

namespace {

// A tree with folders whose names sort differently with and without case, a hidden folder, files
// and a link that leads nowhere.
struct Tree
{
    Tree()
    {
        for (const char* folder :
             {"Alpha/inner", "alpha", "beta", "Charlie", "delta", "арбуз", "Береза", ".hidden"})
            fs::create_directories(root() / folder);
        std::ofstream(root() / "notes.txt") << "x";
        std::ofstream(root() / ".profile") << "x";
        // No step of the constructor makes "gone", so the link dangles: create_symlink does not
        // look at its target. The tests below expect it to be left out of the children and refused
        // when opened.
        fs::create_symlink(root() / "gone", root() / "broken");
    }

    fs::path root() const { return temp.path() / "tree"; }
    // An empty argument is kept apart because root() / "" would end in a separator. The rows below
    // append "/beta" and the like to the returned text instead of passing it here: operator/ with
    // an absolute right side drops the left, leaving just "/beta".
    std::u16string path(const std::string& relative = {}) const
    {
        return fromUtf8((relative.empty() ? root() : root() / relative).string());
    }

    TempFolder temp;
};

} // namespace

TEST_CASE("the folder lister gives the chain from the root and the visible subfolders by name")
{
    struct Row
    {
        const char* name;
        std::string asked; // below the tree
        std::string shown; // below the tree
        std::vector<std::u16string> children;
    };
    // Case is set aside first, so beta comes before Charlie and арбуз before Береза, although
    // capital letters have the lower code points. Alpha and alpha, equal without case, still have
    // a fixed order. The folder .hidden, the two files and the broken link are absent.
    const std::vector<std::u16string> all{u"Alpha", u"alpha", u"beta",  u"Charlie",
                                          u"delta", u"арбуз", u"Береза"};
    const Row rows[] = {
        {"a folder with subfolders", "", "", all},
        {"a trailing separator", "/", "", all},
        {"dot segments", "/beta/..", "", all},
        {"a folder without subfolders", "/beta", "/beta", {}},
        {"a folder two levels down", "/Alpha/inner", "/Alpha/inner", {}},
        {"one subfolder", "/Alpha", "/Alpha", {u"inner"}},
    };
    const Tree tree;
    SystemFolderLister lister;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // The asked text goes to the lister as typed, and the shown text is what must come
            // back: for "/beta/.." the lister gets ".../tree/beta/.." and must answer ".../tree",
            // with no separator at the end.
            const std::u16string shown = tree.path() + fromUtf8(row.shown);
            const FolderListing listing = lister.list(pathOfText(tree.path() + fromUtf8(row.asked)));
            checkListing(listing, shown, row.children);
        }
    }
}

TEST_CASE("the root folder is its own chain and its name is its path")
{
    SystemFolderLister lister;
    const FolderListing listing = lister.list("/");
    CHECK(listing.path == "/");
    CHECK(names(listing.chain) == std::vector<std::u16string>{u"/"});
    CHECK(paths(listing.chain) == std::vector<std::u16string>{u"/"});
    const std::vector<std::u16string> children = names(listing.children);
    CHECK(std::find(children.begin(), children.end(), u"tmp") != children.end());
    for (const FolderEntry& child : listing.children) {
        CAPTURE(child.name);
        // filename() gives "tmp" for both "/tmp" and "//tmp", so rebuilding the path catches a
        // root joined with a second slash.
        CHECK(child.path == "/" + fs::path(child.path).filename().native());
        CHECK(child.name == shownPath(fs::path(child.path).filename().native()));
        CHECK(child.name.front() != u'.');
        // is_directory follows links, so a child that is a link to a folder, as /bin is on many
        // systems, meets the check too.
        CHECK(fs::is_directory(child.path));
    }
}

TEST_CASE("a folder the lister cannot read is a runtime error that names it")
{
    struct Row
    {
        const char* name;
        std::string folder;    // below the tree
        fs::perms permissions; // given to the folder before it is listed
        bool needsPermissions;
    };
    // The two permission rows stop different steps: without the execute bit the names can be read
    // but nothing inside can be reached; without the read bit the folder can be entered but its
    // names cannot be listed.
    const Row rows[] = {
        {"a missing folder", "/none", fs::perms::none, false},
        {"a file", "/notes.txt", fs::perms::none, false},
        {"a link that leads nowhere", "/broken", fs::perms::none, false},
        {"no search permission", "/beta", fs::perms::owner_read | fs::perms::owner_write, true},
        {"no read permission", "/beta", fs::perms::owner_write | fs::perms::owner_exec, true},
    };
    const Tree tree;
    SystemFolderLister lister;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            if (row.needsPermissions && !testing::permissionsApply()) {
                MESSAGE("skipped: running as root, which no permission stops");
                continue;
            }
            const std::u16string folder = tree.path() + fromUtf8(row.folder);
            if (row.needsPermissions)
                fs::permissions(toUtf8(folder), row.permissions);
            // Stays empty when list throws nothing, so a listing that succeeds fails the
            // comparison below instead of passing unnoticed.
            std::optional<std::u16string> message;
            try {
                lister.list(pathOfText(folder));
            } catch (const RuntimeError& error) {
                message = error.message();
            }
            // Put back before the check, so the folder can be read and entered again by the time
            // the tree is destroyed, whatever the check finds.
            if (row.needsPermissions)
                fs::permissions(toUtf8(folder), fs::perms::owner_all);
            CHECK(message == std::u16string(texts::FolderUnavailable) + folder);
        }
    }
}

TEST_CASE("the working folder is the current directory")
{
    struct Row
    {
        const char* name;
        std::string folder;      // below the tree, or "/" for the root
        bool removed;            // the folder is removed while it is the working folder
        std::u16string expected; // empty: the folder itself
    };
    const Row rows[] = {
        {"a folder of its own", "/Alpha/inner", false, {}},
        {"a name in Cyrillic", "/арбуз", false, {}},
        {"the root", "/", false, u"/"},
        // The save dialog must still open somewhere.
        {"a working folder removed meanwhile", "/gone", true, u"/"},
    };
    const Tree tree;
    SystemFolderLister lister;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const testing::ScopedWorkingFolder restore;
            // The leading slash is cut off because root() / "/арбуз" would be just "/арбуз". The
            // root needs its own branch: cut the same way, "/" would leave an empty step and mean
            // the tree.
            const fs::path folder = row.folder == "/" ? fs::path("/") : tree.root() / row.folder.substr(1);
            fs::create_directories(folder);
            fs::current_path(folder);
            // Linux lets a process remove the folder it stands in; asking for the current
            // directory then fails, and the row expects "/" in its place. The folder has to be
            // empty for fs::remove to take it.
            if (row.removed)
                fs::remove(folder);
            CHECK(shownPath(lister.workingFolder()) ==
                  (row.expected.empty() ? fromUtf8(folder.string()) : row.expected));
        }
    }
}

TEST_CASE("a folder name that is not UTF-8 is shown marked and opens exactly that folder")
{
    // Three folders a listing could mix up: a byte that is not UTF-8, the character U+FFFD that is
    // shown in its place, and a backslash, an ordinary character on Linux.
    const TempFolder temp;
    // In bytes the names are 7, 9 and 4 long, so the marker subfolders are "in-7", "in-9" and
    // "in-4", and no two of the folders can be taken for each other.
    const std::string spellings[] = {"chosen\xff", "chosen\xef\xbf\xbd", "odd\\"};
    for (const std::string& name : spellings) {
        fs::create_directory(temp.path() / name);
        // A subfolder of its own tells which folder a listing read.
        fs::create_directory(temp.path() / name / ("in-" + std::to_string(name.size())));
    }
    SystemFolderLister lister;
    const FolderListing listing = lister.list(temp.path());
    REQUIRE(listing.children.size() == 3);
    // Shown alike, the two keep one order: by the name as the system spells it.
    CHECK(names(listing.children) == std::vector<std::u16string>{u"chosen\uFFFD", u"chosen\uFFFD", u"odd\\"});
    // The bytes after "chosen" decide: EF sorts before FF, so the folder really named with U+FFFD
    // is first and the one with the stray byte second, the reverse of the order they were made in.
    CHECK(listing.children[0].path == (temp.path() / spellings[1]).native());
    CHECK(listing.children[1].path == (temp.path() / spellings[0]).native());
    CHECK(listing.children[2].path == (temp.path() / spellings[2]).native());
    for (const FolderEntry& child : listing.children) {
        CAPTURE(child.path);
        const FolderListing inner = lister.list(child.path);
        CHECK(inner.path == child.path);
        CHECK(inner.chain.back().path == child.path);
        CHECK(inner.chain.back().name == child.name);
        REQUIRE(inner.children.size() == 1);
        CHECK(fs::path(inner.children[0].path).filename().native() ==
              "in-" + std::to_string(fs::path(child.path).filename().native().size()));
    }
}

TEST_CASE("the writer saves into the folder the list shows, and into no folder put in its place")
{
    struct Row
    {
        const char* name;
        std::function<void(const fs::path& shown)> meanwhile; // between listing and saving
        std::optional<FailureKind> failure;
    };
    const auto aside = [](const fs::path& shown) { fs::rename(shown, shown.parent_path() / "aside"); };
    const Row rows[] = {
        {"the folder as it was listed", [](const fs::path&) {}, std::nullopt},
        {"another folder put under its name",
         [&](const fs::path& shown) {
             aside(shown);
             fs::create_directory(shown);
         },
         FailureKind::FolderReplaced},
        {"the user's own link put under its name",
         [&](const fs::path& shown) {
             aside(shown);
             // This link belongs to the user and leads to an existing folder, so ownership gives
             // no ground to refuse. The save must fail because delta is not the folder that was
             // listed.
             fs::create_directory_symlink(shown.parent_path() / "delta", shown);
         },
         FailureKind::FolderReplaced},
        {"the folder removed", [](const fs::path& shown) { fs::remove(shown); }, FailureKind::FolderMissing},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const Tree tree;
            SystemFolderLister lister;
            const fs::path shown = tree.root() / "beta";
            const FolderListing listing = lister.list(shown.native());
            row.meanwhile(shown);
            const std::string bytes = "Для всего:secret\r\n";
            std::optional<FailureKind> failure;
            try {
                // The writer gets the same lister that listed the folder; from the path alone, a
                // folder put in its place could not be told from the listed one.
                SystemFileWriter(&lister).replaceFile(
                    listing.path + "/MyPassword.txt",
                    {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
            } catch (const FileWriteError& error) {
                failure = error.kind();
            }
            CHECK(failure == row.failure);
            std::vector<std::string> saved;
            // The whole tree is searched, so a file that landed in aside or delta would show up as
            // well. The iterator does not go through links to folders, so with beta as a link
            // delta's file would not be reported twice.
            for (const auto& item : fs::recursive_directory_iterator(tree.root()))
                if (item.path().filename() == "MyPassword.txt")
                    saved.push_back(item.path().lexically_relative(tree.root()).string());
            CHECK(saved == (row.failure ? std::vector<std::string>{}
                                        : std::vector<std::string>{"beta/MyPassword.txt"}));
        }
    }
}

TEST_CASE("the writer goes by its path to a folder the list does not show")
{
    const Tree tree;
    SystemFolderLister lister;
    // The last listing is of beta, where delta is neither on the chain nor a child. The save must
    // still go through and not be taken for one into a replaced folder.
    lister.list((tree.root() / "beta").native());
    const std::string bytes = "x:y\r\n";
    SystemFileWriter(&lister).replaceFile(
        (tree.root() / "delta" / "MyPassword.txt").native(),
        {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
    CHECK(fs::is_regular_file(tree.root() / "delta" / "MyPassword.txt"));
}

TEST_CASE("a folder reached through a link is opened only when the link and its folder are the user's "
          "or root's")
{
    struct Row
    {
        const char* name;
        uid_t linkOwner;   // 0 stands for root
        uid_t folderOwner; // of the folder holding the link
        bool opens;
    };
    const uid_t self = ::geteuid();
    const uid_t other = self == 65534 ? 65533 : 65534; // nobody, or beside nobody
    const Row rows[] = {
        {"the user's own link", self, self, true},
        {"root's link in root's folder", 0, 0, true},
        {"another user's link", other, self, false},
        {"root's link in another user's folder", 0, other, false},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // For user 1000 the first row alone has both owners equal to self, and the other three
            // need root. As root, self is 0, so all four go ahead and the first two come to the
            // same case.
            const bool needsRoot = row.linkOwner != self || row.folderOwner != self;
            if (needsRoot && self != 0) {
                MESSAGE("skipped: only root makes links and folders for other users");
                continue;
            }
            const Tree tree;
            const fs::path holder = tree.root() / "holder";
            fs::create_directory(holder);
            fs::create_directory_symlink(tree.root() / "Alpha", holder / "sub");
            // lchown changes the link itself; chown would follow it and give Alpha away instead,
            // leaving the link's owner as it was.
            REQUIRE(::lchown((holder / "sub").c_str(), row.linkOwner, row.linkOwner) == 0);
            REQUIRE(::chown(holder.c_str(), row.folderOwner, row.folderOwner) == 0);
            SystemFolderLister lister;
            std::optional<std::u16string> message;
            std::vector<std::u16string> children;
            try {
                children = names(lister.list((holder / "sub").native()).children);
            } catch (const RuntimeError& error) {
                message = error.message();
            }
            if (row.opens) {
                CHECK(message == std::nullopt);
                CHECK(children == std::vector<std::u16string>{u"inner"});
            } else {
                // The message names the path that was asked for, through the link, and not the
                // folder it leads to.
                CHECK(message ==
                      std::u16string(texts::FolderBehindForeignLink) + fromUtf8((holder / "sub").string()));
            }
        }
    }
}
