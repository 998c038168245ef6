// The drives seam on Linux: the root, the home folder and mounted volumes.

#include "system_drives.h"

#include "utf.h"

#include <mntent.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace tamberly {

namespace {

namespace fs = std::filesystem;

// Builds the drive list from the mount table: root and home folder come first, then the mounted
// volumes that pass the storage test, sorted by path and with their disk labels where one is
// found. The CD-ROM query reads the table afresh, so it reflects the mounts of that moment.
struct Mount
{
    std::string device;
    std::string folder;
    std::string type;
};

std::vector<Mount> mounts()
{
    std::vector<Mount> result;
    FILE* table = setmntent("/proc/self/mounts", "r");
    if (table == nullptr)
        return result;
    // getmntent reuses its buffer on the next call, so the fields are copied into strings here.
    while (const mntent* entry = getmntent(table))
        result.push_back({entry->mnt_fsname, entry->mnt_dir, entry->mnt_type});
    endmntent(table);
    return result;
}

bool isRealStorage(const Mount& mount)
{
    static constexpr std::array<std::string_view, 23> pseudo{
        "autofs",   "binfmt_misc", "bpf",        "cgroup",    "cgroup2", "configfs", "debugfs", "devpts",
        "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs", "mqueue",  "nsfs",     "overlay", "proc",
        "pstore",   "ramfs",       "securityfs", "squashfs",  "sysfs",   "tmpfs",    "tracefs"};
    struct statvfs info
    {
    };
    std::error_code error;
    // The device test drops network shares such as "server:/share"; the file system calls come
    // last and run only for mounts that passed the cheaper tests.
    return mount.device.starts_with("/dev/") &&
           std::find(pseudo.begin(), pseudo.end(), mount.type) == pseudo.end() &&
           fs::is_directory(mount.folder, error) && statvfs(mount.folder.c_str(), &info) == 0;
}

// udev spells blanks and other bytes of a label as "\xNN" in the link's name.
std::string decodedLabel(std::string_view name)
{
    std::string label;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // For "My\x20Disk" the backslash is at 2, "20" gives a blank, and the index moves on to
        // the last digit, leaving "My Disk".
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            label += static_cast<char>(std::strtol(std::string(name.substr(i + 2, 2)).c_str(), nullptr, 16));
            i += 3;
        } else {
            label += name[i];
        }
    }
    return label;
}

std::string labelOf(const std::string& device)
{
    std::error_code error;
    // Both sides are resolved to the real device node, since the mount table may itself name a
    // link.
    const fs::path target = fs::canonical(device, error);
    if (error)
        return {};
    for (fs::directory_iterator it("/dev/disk/by-label", error), end; !error && it != end;
         it.increment(error)) {
        // Kept apart from the loop's error, so one dangling link does not end the search.
        std::error_code linkError;
        if (fs::canonical(it->path(), linkError) == target && !linkError)
            return decodedLabel(it->path().filename().string());
    }
    return {};
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? fs::path(home).lexically_normal().string() : std::string("/");
}

std::string withoutTrailingSeparator(std::string path)
{
    // A lone "/" stays, or the root would become an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::vector<Drive> SystemDriveCatalogue::drives()
{
    const std::u16string home = fromUtf8(withoutTrailingSeparator(homeFolder()));
    std::vector<Drive> result{{u"/", u"/"}, {home, home}};
    std::vector<Mount> volumes = mounts();
    std::sort(volumes.begin(), volumes.end(),
              [](const Mount& a, const Mount& b) { return a.folder < b.folder; });
    std::set<std::string> seen{"/"};
    for (const Mount& volume : volumes) {
        if (seen.contains(volume.folder) || !isRealStorage(volume))
            continue;
        // Marked only once accepted, so an autofs entry does not hide the real volume mounted on
        // the same folder.
        seen.insert(volume.folder);
        const std::string label = labelOf(volume.device);
        const std::u16string root = fromUtf8(volume.folder);
        result.push_back({label.empty() ? root : root + u" [" + fromUtf8(label) + u"]", root});
    }
    return result;
}

bool SystemDriveCatalogue::isCdRom(const Drive& drive)
{
    const std::string root = withoutTrailingSeparator(toUtf8(drive.root));
    // The mount last made on a folder is the one that shows there.
    const Mount* found = nullptr;
    // Left in table order, unlike in drives(), because the last match must win.
    const std::vector<Mount> all = mounts();
    for (const Mount& mount : all) {
        if (mount.folder == root)
            found = &mount;
    }
    // A folder that is no mount point itself, as the home folder often is, counts as no CD-ROM.
    if (found == nullptr)
        return false;
    return found->type == "iso9660" || found->type == "udf" || found->device.starts_with("/dev/sr") ||
           found->device == "/dev/cdrom";
}

} // namespace tamberly
