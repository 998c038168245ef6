// Tests of the drives seam on Linux.

#include "fixtures_posix.h"
#include "system_drives.h"
#include "text_output.h"
#include "utf.h"

#include <doctest/doctest.h>

#include <mntent.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace tamberly;
using tamberly::testing::ScopedEnvironment;
using tamberly::testing::TempFolder;

namespace fs = std::filesystem;

namespace {

// The folders on which the system mounts file systems that hold no files of the user's.
std::vector<std::string> pseudoMountFolders()
{
    static const std::set<std::string> pseudo{"proc",    "sysfs",   "tmpfs",  "devtmpfs",   "devpts",
                                              "cgroup",  "cgroup2", "mqueue", "securityfs", "debugfs",
                                              "tracefs", "pstore",  "bpf",    "autofs",     "overlay"};
    std::vector<std::string> folders;
    FILE* table = setmntent("/proc/self/mounts", "r");
    REQUIRE(table != nullptr);
    while (const mntent* entry = getmntent(table)) {
        if (pseudo.contains(entry->mnt_type) && std::string(entry->mnt_dir) != "/")
            folders.push_back(entry->mnt_dir);
    }
    endmntent(table);
    return folders;
}

} // namespace

TEST_CASE("the drives start with the root, then the home folder")
{
    struct Row
    {
        const char* name;
        const char* home;   // below the temporary folder when it starts with "/"; nullptr unsets HOME
        const char* second; // below the temporary folder; nullptr for the root
    };
    const Row rows[] = {
        {"a home folder", "/home", "/home"},
        {"a trailing separator", "/home/", "/home"},
        {"dot segments", "/home/../home", "/home"},
        {"a home folder in Cyrillic", "/дом", "/дом"},
        {"no HOME", nullptr, nullptr},
        {"an empty HOME", "", nullptr},
    };
    const TempFolder temp;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const std::string base = temp.path().string();
            std::optional<std::string> home;
            if (row.home != nullptr)
                home = *row.home == '/' ? base + row.home : std::string(row.home);
            const ScopedEnvironment environment("HOME", home);
            const std::u16string second = row.second != nullptr ? fromUtf8(base + row.second) : u"/";
            SystemDriveCatalogue catalogue;
            const std::vector<Drive> drives = catalogue.drives();
            REQUIRE(drives.size() >= 2);
            CHECK(drives[0].text == u"/");
            CHECK(drives[0].root == u"/");
            CHECK(drives[1].text == second);
            CHECK(drives[1].root == second);
        }
    }
}

TEST_CASE("further drives are volumes of real storage, each once")
{
    SystemDriveCatalogue catalogue;
    const std::vector<Drive> drives = catalogue.drives();
    std::set<std::u16string> roots;
    for (std::size_t i = 2; i < drives.size(); ++i) {
        CAPTURE(drives[i].root);
        // The text is the root, followed by the volume's label when it has one.
        CHECK(drives[i].text.starts_with(drives[i].root));
        CHECK(fs::is_directory(toUtf8(drives[i].root)));
        CHECK(roots.insert(drives[i].root).second);
    }
    const std::vector<std::string> pseudo = pseudoMountFolders();
    // /proc and /sys are on every Linux system, so the check below always has mounts to look at.
    CHECK(std::find(pseudo.begin(), pseudo.end(), "/proc") != pseudo.end());
    for (const std::string& folder : pseudo) {
        CAPTURE(folder);
        CHECK(!roots.contains(fromUtf8(folder)));
    }
}

TEST_CASE("a folder that is not a CD-ROM's mount is no CD-ROM")
{
    struct Row
    {
        const char* name;
        std::string root; // "temp" for a folder of the test's own
    };
    const Row rows[] = {
        {"the root", "/"},
        {"a folder that is no mount", "temp"},
        {"a folder that does not exist", "temp/none"},
        {"a mount of another kind", "/proc"},
    };
    const TempFolder temp;
    SystemDriveCatalogue catalogue;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const std::string root =
                row.root.starts_with("temp") ? temp.path().string() + row.root.substr(4) : row.root;
            const std::u16string text = fromUtf8(root);
            CHECK(!catalogue.isCdRom({text, text}));
        }
    }
}
