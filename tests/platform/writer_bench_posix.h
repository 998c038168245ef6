// The bench the Linux writer rows run on: the scene a row sets, the row itself, and the run that
// checks it.

#pragma once

#include "file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <doctest/doctest.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iomanip>
#include <linux/fs.h>
#include <map>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace writer_bench {

using namespace tamberly;
namespace fs = std::filesystem;

inline constexpr int ChildDeadlineMs = 10'000;

struct Ids
{
    uid_t uid;
    gid_t gid;
};

inline Ids nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    return entry ? Ids{entry->pw_uid, entry->pw_gid} : Ids{65534, 65534};
}

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// A user id that no account has, for a neighbour only root can make files and links for.
inline Ids stranger()
{
    for (uid_t id = 3'000'000'000u;; ++id) {
        if (::getpwuid(id) == nullptr && ::getgrgid(id) == nullptr)
            return {id, id};
    }
}

// Who writes. Unprivileged is another user's effective ids when the test runs as root, so folder
// and file modes apply; otherwise the test's own user.
enum class Writer { Self, Unprivileged };
enum class Mount { None, FullTmpfs, ReadOnlyTmpfs, FileOverTarget, Ntfs };
// How a successful write must have reached the file.
enum class Way { Created, Replaced, InPlace };
// When another user acts. The first two are seen in the folder; the others mark no event there, so
// the writer is stopped as it enters the system call.
enum class Moment {
    TemporaryFileMade,
    TargetRenamed,  // the new file has the target's name
    ReadingLink,    // the first link's text is read
    OpeningToWrite, // the first file is opened for more than its name
    Renaming,       // the first rename
    Linking,        // the first file given a name by a link
};

inline std::string systemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Scenes are set in the child, where a failed check is reported back rather than asserted.
inline void need(bool done, const char* what)
{
    if (!done)
        throw std::runtime_error(systemError(what));
}

// POSIX access list entries, as the kernel keeps them in the system.posix_acl_access attribute.
enum AclTag : std::uint16_t { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20 };
struct AclEntry
{
    AclTag tag;
    std::uint16_t perm; // 4 read, 2 write, 1 search
    std::uint32_t id = 0xFFFFFFFF;
};

inline std::string aclBytes(std::initializer_list<AclEntry> entries)
{
    std::string bytes;
    const auto put = [&](auto value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(std::uint32_t{2});
    for (const AclEntry& entry : entries) {
        put(std::uint16_t(entry.tag));
        put(entry.perm);
        put(entry.id);
    }
    return bytes;
}

// A scene this system cannot set; the row is reported skipped with the reason.
struct Unsupported : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Runs what another user does as that user, in the helper that plays them.
inline void actAs(Ids who, const std::function<void()>& action)
{
    need(::setegid(who.gid) == 0 && ::seteuid(who.uid) == 0, "take the other user's ids");
    action();
    need(::seteuid(0) == 0 && ::setegid(0) == 0, "take back root's ids");
}

struct Scene
{
    fs::path dir;
    Ids writer;
    Ids other;     // someone the writer is not; only root can give files to them
    Ids neighbour; // a second user beside the writer, neither root nor the writer

    void file(const fs::path& name, const std::string& bytes, mode_t mode, Ids owner) const
    {
        need(bool(std::ofstream(dir / name, std::ios::binary) << bytes), "write a file");
        give(name, mode, owner);
    }
    void give(const fs::path& name, mode_t mode, Ids owner) const
    {
        need(::lchown((dir / name).c_str(), owner.uid, owner.gid) == 0, "give a file");
        need(::chmod((dir / name).c_str(), mode) == 0, "set a file's mode");
    }
    void folder(mode_t mode, Ids owner, const fs::path& name = {}) const
    {
        const fs::path path = name.empty() ? dir : dir / name;
        if (!name.empty())
            fs::create_directories(path);
        need(::chown(path.c_str(), owner.uid, owner.gid) == 0, "give the folder");
        need(::chmod(path.c_str(), mode) == 0, "set the folder's mode");
    }
    void link(const fs::path& name, const fs::path& to, Ids owner) const
    {
        fs::create_symlink(to, dir / name);
        need(::lchown((dir / name).c_str(), owner.uid, owner.gid) == 0, "give a link");
    }
    // Another name for a file or a link, as a user may give it where hard links are not protected.
    void hardLink(const fs::path& name, const fs::path& to) const
    {
        need(::linkat(AT_FDCWD, (dir / to).c_str(), AT_FDCWD, (dir / name).c_str(), 0) == 0,
             "make a hard link");
    }
    // Names may be added to the folder but none removed or changed.
    void appendOnly(bool on) const { mark({}, FS_APPEND_FL, on); }
    // The file may not be changed at all, not even by root.
    void unchangeable(const fs::path& name, bool on) const { mark(name, FS_IMMUTABLE_FL, on); }
    void mark(const fs::path& name, int flag, bool on) const
    {
        const fs::path path = name.empty() ? dir : dir / name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        need(fd >= 0, "open the folder or file");
        int flags = 0;
        const bool done =
            ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
            (flags = on ? flags | flag : flags & ~flag, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        const int error = errno;
        ::close(fd);
        errno = error;
        if (!done)
            throw Unsupported(systemError("no such inode flags here"));
    }
    void attribute(const fs::path& name, const char* attribute, const std::string& value) const
    {
        need(::setxattr((dir / name).c_str(), attribute, value.data(), value.size(), 0) == 0, attribute);
    }
    // Takes every free block, so the next block anyone asks for is refused.
    void fill() const
    {
        const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        need(fd >= 0, "make the filler");
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
};

struct Row
{
    const char* name;
    std::function<void(const Scene&)> prepare;
    std::string target = "MyPassword.txt";
    std::optional<FailureKind> failure = std::nullopt; // empty: the write succeeds
    Way way = Way::Replaced;                           // for a success
    std::string resolvesTo = target;                   // the file a success writes, when the target is a link
    std::size_t bytes = 7;                             // how much is written
    rlim_t fileSizeLimit = RLIM_INFINITY;
    Writer writer = Writer::Self;
    bool needsRoot = false;
    Mount mount = Mount::None;
    // What another user does at that moment (given the temporary file's name, when there is one),
    // while the writer is stopped; the paths it changes are not compared.
    Moment moment = Moment::TemporaryFileMade;
    std::function<void(const Scene&, const std::string&)> meanwhile = nullptr;
    std::vector<std::string> changedMeanwhile = {};
    bool leavesEmptiedFile = false;          // a temporary file the folder does not let go, emptied
    std::vector<std::string> sweptAway = {}; // what an earlier save left, gone afterwards
    bool readableByAll = false;              // the disk keeps no permissions, and the write says so
    std::string nowAt = {};                  // where a write told the file is, its folder moved meanwhile
    bool unchangeable = false;               // the target is marked so; the mark goes after the write
};

inline const std::string OldContent = "old:Rer\r\n";

// One thing in the folder, as the checks compare it.
inline const auto nothing = [](const Scene&) {};

inline void oldFile(const Scene& s, mode_t mode = 0640)
{
    s.file("MyPassword.txt", OldContent, mode, s.writer);
}

inline void readOnlyFolder(const Scene& s)
{
    s.folder(0555, s.writer);
}

// Runs each row that needs root (or each that does not) in a child of its own, and checks the folder
// before and after it and what the write told.
void checkRows(const std::vector<Row>& rows, bool asRoot);

// The rows where another user acts during the write.
std::vector<Row> raceRows();

} // namespace writer_bench
