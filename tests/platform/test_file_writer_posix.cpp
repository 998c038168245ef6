// The POSIX file writer against real files. Each row runs in a child process, so a row can limit
// the file size, take another user's ids, or mount a small tmpfs in a mount namespace of its own,
// and a writer that blocks (on a FIFO) is ended instead of hanging the test. The child reports the
// folder as it was before and after the write; the checks run here, in the parent. The rows that
// need root run on their own ("--as-root"), reported skipped without it. What both writers promise
// alike is the contract suite's.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "file_size_signal.h"
#include "system_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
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

using namespace tamberly;
namespace fs = std::filesystem;

namespace {

constexpr int ChildDeadlineMs = 10'000;

struct Ids
{
    uid_t uid;
    gid_t gid;
};

Ids nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    return entry ? Ids{entry->pw_uid, entry->pw_gid} : Ids{65534, 65534};
}

bool isRoot()
{
    return ::geteuid() == 0;
}

// A user id that no account has, for a neighbour only root can make files and links for.
Ids stranger()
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

std::string systemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Scenes are set in the child, where a failed check is reported back rather than asserted.
void need(bool done, const char* what)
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

std::string aclBytes(std::initializer_list<AclEntry> entries)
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
void actAs(Ids who, const std::function<void()>& action)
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

const std::string OldContent = "old:Rer\r\n";

// One thing in the folder, as the checks compare it.
struct Entry
{
    char type = '-'; // f file, d folder, l link, p FIFO, c device, - missing
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    ino_t inode = 0;
    std::string bytes;      // a file's content or a link's text
    std::string attributes; // a file's extended attributes, access lists among them

    bool operator==(const Entry&) const = default;
};

std::string attributesOf(const fs::path& path, bool follow)
{
    std::string names(4096, '\0');
    const ssize_t size = follow ? ::listxattr(path.c_str(), names.data(), names.size())
                                : ::llistxattr(path.c_str(), names.data(), names.size());
    if (size <= 0)
        return {};
    names.resize(std::size_t(size));
    std::map<std::string, std::string> sorted;
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(4096, '\0');
        const ssize_t length = follow ? ::getxattr(path.c_str(), name.c_str(), value.data(), value.size())
                                      : ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(length < 0 ? 0 : std::size_t(length));
        sorted[name] = value;
    }
    std::ostringstream out;
    for (const auto& [name, value] : sorted) {
        out << name << '=';
        for (const unsigned char c : value)
            out << std::hex << std::setw(2) << std::setfill('0') << int(c);
        out << ';';
    }
    return out.str();
}

std::string show(const Entry& entry)
{
    std::ostringstream out;
    out << entry.type << " mode " << std::oct << entry.mode << std::dec << " owner " << entry.uid << ':'
        << entry.gid << " inode " << entry.inode << " size " << entry.bytes.size() << " attributes "
        << std::quoted(entry.attributes);
    if (entry.bytes.size() <= 64)
        out << " bytes " << std::quoted(entry.bytes);
    else
        out << " hash " << std::hash<std::string>{}(entry.bytes);
    return out.str();
}

char typeOf(mode_t mode)
{
    return S_ISREG(mode) ? 'f' : S_ISDIR(mode) ? 'd' : S_ISLNK(mode) ? 'l' : S_ISFIFO(mode) ? 'p' : 'c';
}

Entry entryOf(const fs::path& path, bool follow)
{
    struct stat status = {};
    if ((follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
        return {};
    Entry entry{
        typeOf(status.st_mode), status.st_mode & 07777, status.st_uid, status.st_gid, status.st_ino, {}, {}};
    if (entry.type == 'f') {
        std::ifstream in(path, std::ios::binary);
        entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
        entry.attributes = attributesOf(path, follow);
    } else if (entry.type == 'l') {
        entry.bytes = fs::read_symlink(path).string();
    }
    return entry;
}

struct Snapshot
{
    std::map<std::string, Entry> tree; // everything under the folder, links not followed
    Entry target;                      // what the target names, links followed
};

Snapshot snapshot(const fs::path& dir, const fs::path& target)
{
    Snapshot result;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        result.tree[item.path().lexically_relative(dir).string()] = entryOf(item.path(), false);
    result.target = entryOf(target, true);
    return result;
}

// What crosses the pipe from the child: a few fields, each length-prefixed.
class Wire
{
public:
    void put(std::uint64_t value) { m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void put(const std::string& text)
    {
        put(std::uint64_t{text.size()});
        m_bytes += text;
    }
    void put(const Entry& entry)
    {
        put(std::string(1, entry.type));
        for (std::uint64_t value : {std::uint64_t{entry.mode}, std::uint64_t{entry.uid},
                                    std::uint64_t{entry.gid}, std::uint64_t{entry.inode}})
            put(value);
        put(entry.bytes);
        put(entry.attributes);
    }
    void put(const Snapshot& shot)
    {
        put(std::uint64_t{shot.tree.size()});
        for (const auto& [path, entry] : shot.tree) {
            put(path);
            put(entry);
        }
        put(shot.target);
    }

    explicit Wire(std::string bytes = {}) : m_bytes(std::move(bytes)) {}
    const std::string& bytes() const { return m_bytes; }

    std::uint64_t number()
    {
        std::uint64_t value = 0;
        if (m_at + sizeof value > m_bytes.size())
            throw std::runtime_error("the child's report ends early");
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    std::string text()
    {
        const std::uint64_t size = number();
        if (m_at + size > m_bytes.size())
            throw std::runtime_error("the child's report ends early");
        std::string value = m_bytes.substr(m_at, size);
        m_at += size;
        return value;
    }
    Entry entry()
    {
        Entry value;
        value.type = text().at(0);
        value.mode = mode_t(number());
        value.uid = uid_t(number());
        value.gid = gid_t(number());
        value.inode = ino_t(number());
        value.bytes = text();
        value.attributes = text();
        return value;
    }
    Snapshot snapshot()
    {
        Snapshot value;
        for (std::uint64_t n = number(); n > 0; --n) {
            std::string path = text();
            value.tree[path] = entry();
        }
        value.target = entry();
        return value;
    }

private:
    std::string m_bytes;
    std::size_t m_at = 0;
};

struct Outcome
{
    std::string skipped; // why the row could not run here
    std::optional<FailureKind> failure;
    std::string emptiedFileLeft; // in the folder, as the error or the finished write names it
    bool readableByAll = false;
    std::string nowAt; // in the folder, "?" for a folder moved to where the write could not tell
    Snapshot before;
    Snapshot after;
};

// The race a row plays: a helper process that stops the writer at the row's moment, does what the
// other user does and lets the writer go on.
class Meddler
{
public:
    Meddler(const Row& row, const Scene& scene) : m_writer(::getpid())
    {
        // On one processor with the helper ahead of it, the writer cannot take a step between the
        // event and the helper stopping it.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        const bool pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
        int ready[2];
        need(::pipe2(ready, O_CLOEXEC) == 0, "pipe");
        m_pid = ::fork();
        need(m_pid >= 0, "fork");
        if (m_pid == 0) {
            ::close(ready[0]);
            const sched_param first{1};
            if (pinned)
                ::sched_setscheduler(0, SCHED_FIFO, &first);
            const bool seen = row.moment == Moment::TemporaryFileMade || row.moment == Moment::TargetRenamed;
            ::_exit(seen ? watch(row, scene, ready[1]) : trace(row, scene, ready[1]));
        }
        ::close(ready[1]);
        char byte = 0;
        const bool watching = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        need(watching, "start the helper");
    }

    // Why the race was not played as the row needs it; empty when it was.
    struct Miss
    {
        std::string why;
        bool unsupported = false;
    };
    Miss missed()
    {
        int status = 0;
        // One that acted ends at once; one still waiting never saw the moment.
        for (int wait = 0; ::waitpid(m_pid, &status, WNOHANG) == 0; ++wait) {
            if (wait == 200)
                ::kill(m_pid, SIGKILL);
            ::usleep(1000);
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            return {};
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
            return {"the race was missed: the writer had moved on before it could be stopped"};
        if (WIFEXITED(status) && WEXITSTATUS(status) == 5)
            return {"no process may trace another here", true};
        if (WIFEXITED(status))
            return {"the other user's step failed"};
        return {"the race was missed: the writer never came to the row's moment"};
    }

private:
    bool writerStopped() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_writer) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t end = line.rfind(')');
        return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'T';
    }

    // The other user's step; 4 when it failed.
    static int act(const Row& row, const Scene& scene, const std::string& temporary)
    {
        try {
            row.meanwhile(scene, temporary);
            return 0;
        } catch (const std::exception&) {
            return 4;
        }
    }

    int watch(const Row& row, const Scene& scene, int ready)
    {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        // The folder the target's name is given in.
        const fs::path watched = (scene.dir / row.target).parent_path();
        if (watch < 0 || ::inotify_add_watch(watch, watched.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
            return 4;
        if (::write(ready, "r", 1) != 1)
            return 4;
        ::close(ready);
        const bool made = row.moment == Moment::TemporaryFileMade;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t size = ::read(watch, buffer, sizeof buffer);
            if (size <= 0)
                return 4;
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                const std::string name = event->len ? event->name : "";
                if (made ? !name.starts_with(".tamberly-") : name != fs::path(row.target).filename())
                    continue;
                ::kill(m_writer, SIGSTOP);
                for (int wait = 0; !writerStopped() && wait < 10'000; ++wait)
                    ::usleep(100);
                // The writer must still be short of its next step, the name there as it made it.
                struct stat status = {};
                const int result =
                    ::lstat((watched / name).c_str(), &status) == 0 ? act(row, scene, name) : 3;
                ::kill(m_writer, SIGCONT);
                return result;
            }
        }
    }

    static bool isMoment(Moment moment, const __ptrace_syscall_info& call)
    {
        switch (moment) {
        case Moment::ReadingLink:
            return call.entry.nr == SYS_readlinkat;
        case Moment::OpeningToWrite:
            return call.entry.nr == SYS_openat && (call.entry.args[2] & O_PATH) == 0;
        case Moment::Renaming:
            return call.entry.nr == SYS_renameat2 || call.entry.nr == SYS_renameat;
        case Moment::Linking:
            return call.entry.nr == SYS_linkat;
        default:
            return false;
        }
    }

    // The temporary file in the folder, if there is one yet.
    static std::string temporaryIn(const Scene& scene)
    {
        for (const auto& item : fs::directory_iterator(scene.dir))
            if (item.path().filename().string().starts_with(".tamberly-"))
                return item.path().filename().string();
        return {};
    }

    // Stops the writer at each system call it enters until the row's moment comes.
    int trace(const Row& row, const Scene& scene, int ready)
    {
        if (::ptrace(PTRACE_SEIZE, m_writer, nullptr, PTRACE_O_TRACESYSGOOD) != 0)
            return 5;
        if (::ptrace(PTRACE_INTERRUPT, m_writer, nullptr, nullptr) != 0 || ::write(ready, "r", 1) != 1)
            return 4;
        ::close(ready);
        for (;;) {
            int status = 0;
            if (::waitpid(m_writer, &status, __WALL) != m_writer || !WIFSTOPPED(status))
                return 4;
            long signal = 0;
            if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
                __ptrace_syscall_info call = {};
                if (::ptrace(PTRACE_GET_SYSCALL_INFO, m_writer, sizeof call, &call) > 0 &&
                    call.op == PTRACE_SYSCALL_INFO_ENTRY && isMoment(row.moment, call)) {
                    const int result = act(row, scene, temporaryIn(scene));
                    ::ptrace(PTRACE_DETACH, m_writer, nullptr, nullptr);
                    return result;
                }
            } else if (status >> 16 != PTRACE_EVENT_STOP) {
                signal = WSTOPSIG(status);
            }
            if (::ptrace(PTRACE_SYSCALL, m_writer, nullptr, signal) != 0)
                return 4;
        }
    }

    pid_t m_writer;
    pid_t m_pid = -1;
};

[[noreturn]] void report(int fd, char tag, const std::string& body);

// A small NTFS image mounted over the folder by ntfs-3g with its defaults, as a shared data partition
// is: every file root's and open to all, whatever mode it is given.
void mountNtfs(const Scene& scene, int fd)
{
    const fs::path image = scene.dir.parent_path() / "disk.img";
    const std::string quoted = " '" + image.string() + "'";
    if (std::system(
            ("truncate -s 8M" + quoted + " && mkntfs -F -Q -q" + quoted + " >/dev/null 2>&1").c_str()) != 0)
        report(fd, 'S', "no mkntfs to make an NTFS image");
    if (std::system(("ntfs-3g" + quoted + " '" + scene.dir.string() + "' >/dev/null 2>&1").c_str()) != 0)
        report(fd, 'S', "ntfs-3g cannot mount the image here");
}

[[noreturn]] void report(int fd, char tag, const std::string& body)
{
    const std::string message = tag + body;
    for (std::size_t at = 0; at < message.size();) {
        const ssize_t n = ::write(fd, message.data() + at, message.size() - at);
        if (n <= 0)
            ::_exit(1);
        at += std::size_t(n);
    }
    ::_exit(0);
}

// The child's side: set the scene, write, describe the folder before and after.
[[noreturn]] void runChild(const Row& row, const Scene& scene, int fd)
{
    try {
        if (row.mount != Mount::None) {
            if (::unshare(CLONE_NEWNS) != 0)
                report(fd, 'S', systemError("no mount namespace"));
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                (row.mount != Mount::FileOverTarget && row.mount != Mount::Ntfs &&
                 ::mount("tmpfs", scene.dir.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0))
                report(fd, 'S', systemError("no tmpfs"));
        }
        if (row.mount == Mount::Ntfs)
            mountNtfs(scene, fd);
        try {
            row.prepare(scene);
        } catch (const Unsupported& unsupported) {
            report(fd, 'S', unsupported.what());
        }
        // A file mounted over the target: the system refuses to rename anything over it.
        if (row.mount == Mount::FileOverTarget &&
            ::mount((scene.dir / "over").c_str(), (scene.dir / row.target).c_str(), nullptr, MS_BIND,
                    nullptr) != 0)
            report(fd, 'S', systemError("no bind mount"));
        if (row.mount == Mount::FullTmpfs)
            scene.fill();
        if (row.mount == Mount::ReadOnlyTmpfs &&
            ::mount("tmpfs", scene.dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            report(fd, 'E', systemError("remount read-only"));

        const fs::path target = scene.dir / row.target;
        Outcome outcome;
        outcome.before = snapshot(scene.dir, target);

        const bool drop = row.writer == Writer::Unprivileged && isRoot();
        if (drop && (::setgroups(0, nullptr) != 0 || ::setegid(scene.writer.gid) != 0 ||
                     ::seteuid(scene.writer.uid) != 0))
            report(fd, 'E', systemError("take the writer's ids"));
        // As the program has it from the first line of its main.
        ignoreFileSizeSignal();
        rlimit limit = {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit unlimited = limit;
        limit.rlim_cur = row.fileSizeLimit;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            report(fd, 'E', systemError("limit the file size"));

        const std::vector<unsigned char> bytes(row.bytes, 'n');
        std::optional<Meddler> meddler;
        if (row.meanwhile) {
            // The helper needs root's ids to play the other user.
            if (drop && (::seteuid(0) != 0 || ::setegid(0) != 0))
                report(fd, 'E', systemError("take back root's ids"));
            meddler.emplace(row, scene);
            if (drop && (::setegid(scene.writer.gid) != 0 || ::seteuid(scene.writer.uid) != 0))
                report(fd, 'E', systemError("take the writer's ids"));
        }
        const auto inFolder = [&](const NativePath& path) { return fs::path(path).filename().string(); };
        try {
            const WriteOutcome written = SystemFileWriter().replaceFile(target, bytes);
            outcome.readableByAll = written.readableByAll;
            if (written.folderMoved)
                outcome.nowAt = written.nowAt.empty()
                                    ? "?"
                                    : fs::path(written.nowAt).lexically_relative(scene.dir).string();
        } catch (const FileWriteError& error) {
            outcome.failure = error.kind();
            outcome.emptiedFileLeft = inFolder(error.emptiedFileLeftAt());
        } catch (const EmptiedFileLeft& left) {
            outcome.emptiedFileLeft = inFolder(left.path());
        }

        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        if (drop && (::seteuid(0) != 0 || ::setegid(0) != 0))
            report(fd, 'E', systemError("take back root's ids"));
        if (meddler) {
            if (const Meddler::Miss miss = meddler->missed(); !miss.why.empty())
                report(fd, miss.unsupported ? 'S' : 'E', miss.why);
        }
        outcome.after = snapshot(scene.dir, target);
        if (row.mount == Mount::Ntfs)
            ::umount2(scene.dir.c_str(), MNT_DETACH);
        try {
            scene.appendOnly(false);
            if (row.unchangeable)
                scene.unchangeable(row.target, false);
        } catch (const Unsupported&) {
        }

        Wire wire;
        wire.put(std::uint64_t{outcome.failure.has_value()});
        wire.put(std::uint64_t(outcome.failure.value_or(FailureKind::Other)));
        wire.put(outcome.emptiedFileLeft);
        wire.put(std::uint64_t{outcome.readableByAll});
        wire.put(outcome.nowAt);
        wire.put(outcome.before);
        wire.put(outcome.after);
        report(fd, 'R', wire.bytes());
    } catch (const std::exception& error) {
        report(fd, 'E', error.what());
    }
}

Outcome run(const Row& row, const Scene& scene)
{
    int ends[2];
    REQUIRE(::pipe2(ends, O_CLOEXEC) == 0);
    const pid_t child = ::fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        ::close(ends[0]);
        runChild(row, scene, ends[1]);
    }
    ::close(ends[1]);

    std::string message;
    bool hung = false;
    for (char buffer[4096];;) {
        pollfd wait{ends[0], POLLIN, 0};
        if (::poll(&wait, 1, ChildDeadlineMs) == 0) {
            hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        message.append(buffer, std::size_t(n));
    }
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);

    REQUIRE_MESSAGE(!hung, "the write did not end within ", ChildDeadlineMs, " ms");
    REQUIRE_MESSAGE(!message.empty(), "the child reported nothing");
    REQUIRE_MESSAGE(message[0] != 'E', "setting the scene failed: ", message.substr(1));
    Outcome outcome;
    if (message[0] == 'S') {
        outcome.skipped = message.substr(1);
        return outcome;
    }
    Wire wire(message.substr(1));
    const bool failed = wire.number() != 0;
    const auto kind = FailureKind(wire.number());
    if (failed)
        outcome.failure = kind;
    outcome.emptiedFileLeft = wire.text();
    outcome.readableByAll = wire.number() != 0;
    outcome.nowAt = wire.text();
    outcome.before = wire.snapshot();
    outcome.after = wire.snapshot();
    return outcome;
}

// Everything in the folder but the files a successful write, another user or a temporary file left
// emptied may change or create, a line each.
std::string shown(const Snapshot& shot, std::vector<std::string> except)
{
    std::string result;
    for (const auto& [path, entry] : shot.tree)
        if (std::find(except.begin(), except.end(), path) == except.end())
            result += path + ": " + show(entry) + "\n";
    return result;
}

std::string kindName(std::optional<FailureKind> kind)
{
    return kind ? std::string(failureKindRow(*kind).name) : "written";
}

// Removes what a row left, whatever modes it set.
void removeTree(const fs::path& dir)
{
    if (dir.empty())
        return;
    std::error_code ignored;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& item : fs::recursive_directory_iterator(dir, ignored))
        if (item.is_directory(ignored) && !item.is_symlink(ignored))
            fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir, ignored);
}

const auto nothing = [](const Scene&) {};

void oldFile(const Scene& s, mode_t mode = 0640)
{
    s.file("MyPassword.txt", OldContent, mode, s.writer);
}

void readOnlyFolder(const Scene& s)
{
    s.folder(0555, s.writer);
}

// The neighbour moves the file the writer gave the target's name away and puts her own there.
void takeTheName(const Scene& s, const std::string&)
{
    actAs(s.neighbour, [&] {
        need(::rename((s.dir / "MyPassword.txt").c_str(), (s.dir / "taken").c_str()) == 0, "rename away");
        need(bool(std::ofstream(s.dir / "theirs") << "theirs"), "make the neighbour's file");
        need(::rename((s.dir / "theirs").c_str(), (s.dir / "MyPassword.txt").c_str()) == 0, "rename");
    });
}

void moveTheTemporaryFile(const Scene& s, const std::string& temporary)
{
    need(!temporary.empty(), "find the temporary file");
    actAs(s.neighbour,
          [&] { need(::rename((s.dir / temporary).c_str(), (s.dir / "taken").c_str()) == 0, "rename"); });
}

std::vector<Row> writerRows()
{
    return {
        {.name = "file-size limit",
         .prepare = [](const Scene& s) { oldFile(s); },
         .failure = FailureKind::FileTooLarge,
         .bytes = 65536,
         .fileSizeLimit = 4096},
        {.name = "file-size limit, folder not writable",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 readOnlyFolder(s);
             },
         .failure = FailureKind::FileTooLarge,
         .bytes = 65536,
         .fileSizeLimit = 4096,
         .writer = Writer::Unprivileged},
        {.name = "file-size limit, no file yet",
         .prepare = nothing,
         .failure = FailureKind::FileTooLarge,
         .bytes = 65536,
         .fileSizeLimit = 4096},
        {.name = "full tmpfs",
         .prepare = [](const Scene& s) { oldFile(s); },
         .failure = FailureKind::NoSpace,
         .needsRoot = true,
         .mount = Mount::FullTmpfs},
        {.name = "full tmpfs, folder not writable",
         .prepare = [](const Scene& s) { oldFile(s); },
         .failure = FailureKind::NoSpace,
         .bytes = 8192,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .mount = Mount::FullTmpfs},
        {.name = "read-only file system",
         .prepare = [](const Scene& s) { oldFile(s); },
         .failure = FailureKind::ReadOnlyFileSystem,
         .needsRoot = true,
         .mount = Mount::ReadOnlyTmpfs},
        {.name = "read-only folder, no file yet",
         .prepare = readOnlyFolder,
         .failure = FailureKind::NoPermission,
         .writer = Writer::Unprivileged},
        {.name = "read-only folder, writable file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 readOnlyFolder(s);
             },
         .way = Way::InPlace,
         .writer = Writer::Unprivileged},
        {.name = "read-only file",
         .prepare = [](const Scene& s) { oldFile(s, 0444); },
         .failure = FailureKind::NoPermission,
         .writer = Writer::Unprivileged},
        {.name = "FIFO",
         .prepare =
             [](const Scene& s) { need(::mkfifo((s.dir / "MyPassword.txt").c_str(), 0600) == 0, "mkfifo"); },
         .failure = FailureKind::NotRegularFile},
        {.name = "symlink to a file",
         .prepare =
             [](const Scene& s) {
                 fs::create_directory(s.dir / "real");
                 s.file("real/secret.txt", OldContent, 0640, s.writer);
                 fs::create_symlink("real/secret.txt", s.dir / "MyPassword.txt");
             },
         .resolvesTo = "real/secret.txt"},
        {.name = "symlink to a file not there yet",
         .prepare =
             [](const Scene& s) {
                 fs::create_directory(s.dir / "real");
                 fs::create_symlink("real/new.txt", s.dir / "MyPassword.txt");
             },
         .way = Way::Created,
         .resolvesTo = "real/new.txt"},
        {.name = "symlink to a FIFO",
         .prepare =
             [](const Scene& s) {
                 need(::mkfifo((s.dir / "pipe").c_str(), 0600) == 0, "mkfifo");
                 fs::create_symlink("pipe", s.dir / "MyPassword.txt");
             },
         .failure = FailureKind::NotRegularFile},
        // A node of its own, with the numbers of /dev/null: a faulty writer must not reach a real one.
        {.name = "device node",
         .prepare =
             [](const Scene& s) {
                 need(::mknod((s.dir / "MyPassword.txt").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0,
                      "mknod");
             },
         .failure = FailureKind::NotRegularFile,
         .needsRoot = true},
        {.name = "folder that makes no files",
         .prepare = nothing,
         .target = "/proc/MyPassword.txt",
         .failure = FailureKind::NoPermission},
        // Root saving into a user's folder: the file stays the user's.
        {.name = "file of another user, written by root",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.other);
                 s.file("MyPassword.txt", OldContent, 0604, s.other);
             },
         .needsRoot = true},
        {.name = "file of another user, writer may not take it over",
         .prepare = [](const Scene& s) { s.file("MyPassword.txt", OldContent, 0666, s.other); },
         .failure = FailureKind::ForeignFile,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // A neighbour's empty file, open to all, in a folder everyone shares.
        {.name = "sticky folder: a neighbour's file",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
                 s.file("MyPassword.txt", "", 0666, s.neighbour);
             },
         .failure = FailureKind::ForeignFile,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "sticky folder: a neighbour's link to the writer's own file",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/.profile", OldContent, 0644, s.writer);
                 s.link("MyPassword.txt", "mine/.profile", s.neighbour);
             },
         .failure = FailureKind::ForeignLink,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "sticky folder: a neighbour's link to nothing yet",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
                 s.folder(0755, s.writer, "mine");
                 s.link("MyPassword.txt", "mine/new.txt", s.neighbour);
             },
         .failure = FailureKind::ForeignLink,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "a user's link, written by root into that user's folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.other);
                 s.file("root-only", OldContent, 0600, {0, 0});
                 s.link("MyPassword.txt", "root-only", s.other);
             },
         .failure = FailureKind::ForeignLink,
         .needsRoot = true},
        {.name = "root's link is followed",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
                 s.file("mine.txt", OldContent, 0640, s.writer);
                 s.link("MyPassword.txt", "mine.txt", {0, 0});
             },
         .resolvesTo = "mine.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // The group is kept out by the access list alone: its mode bits show the mask.
        {.name = "an access list and attributes go with the replaced file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 s.attribute(
                     "MyPassword.txt", "system.posix_acl_access",
                     aclBytes(
                         {{UserObj, 6}, {User, 4, s.neighbour.uid}, {GroupObj, 0}, {Mask, 4}, {Other, 0}}));
                 s.attribute("MyPassword.txt", "user.origin", "kept");
             }},
        {.name = "a folder's default access list does not widen a replaced file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 s.attribute(
                     ".", "system.posix_acl_default",
                     aclBytes(
                         {{UserObj, 7}, {User, 6, s.neighbour.uid}, {GroupObj, 0}, {Mask, 6}, {Other, 0}}));
             }},
        {.name = "a folder's default access list does not widen a new file",
         .prepare =
             [](const Scene& s) {
                 s.attribute(
                     ".", "system.posix_acl_default",
                     aclBytes(
                         {{UserObj, 7}, {User, 6, s.neighbour.uid}, {GroupObj, 0}, {Mask, 6}, {Other, 0}}));
             },
         .way = Way::Created},
        // Only root may set a security attribute, so the writer's new file could not carry it.
        {.name = "an attribute a new file cannot carry: the writer's own file in place",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 s.attribute("MyPassword.txt", "security.tamberly", "label");
             },
         .way = Way::InPlace,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // Renamed in, the file is whole; that its folder cannot be opened to be synced changes nothing.
        {.name = "through a link into a folder that cannot be read",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "drop");
                 s.file("drop/MyPassword.txt", OldContent, 0640, s.writer);
                 s.link("MyPassword.txt", "drop/MyPassword.txt", s.writer);
                 s.folder(0300, s.writer, "drop");
             },
         .resolvesTo = "drop/MyPassword.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "a rename the system refuses leaves the old file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 s.file("over", OldContent, 0640, s.writer);
             },
         .failure = FailureKind::FileBusy,
         .needsRoot = true,
         .mount = Mount::FileOverTarget},
        // Another name for a file, which a user can give any file where hard links are not protected.
        {.name = "a file with another name, in a sticky folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.folder(01777, s.writer);
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
             },
         .failure = FailureKind::HardLinked},
        {.name = "a file with another name, in a sticky folder of root's",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.folder(01777, {0, 0});
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
             },
         .failure = FailureKind::HardLinked,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // No temporary file can be made there, and the file is the writer's own: once it was
        // rewritten in place, through its other name too.
        {.name = "a file with another name, in another user's folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
                 s.folder(0755, s.other);
             },
         .failure = FailureKind::HardLinked,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        {.name = "a file of root's with another name, in another user's folder, written by root",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0600, s.writer);
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
                 s.folder(0755, s.other);
             },
         .failure = FailureKind::HardLinked,
         .needsRoot = true},
        // Nobody else can name a file there: the rename leaves the other name its old content.
        {.name = "a file with another name, in the writer's own folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0755, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.hardLink("MyPassword.txt", "mine/notes.txt");
                 s.folder(0755, s.writer);
             }},
        {.name = "another name for root's link, in another user's folder, written by root",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, {0, 0}, "root");
                 s.file("root/root-only", OldContent, 0600, {0, 0});
                 s.link("root/link", s.dir / "root/root-only", {0, 0});
                 s.hardLink("MyPassword.txt", "root/link");
                 s.folder(0755, s.other);
             },
         .failure = FailureKind::ForeignLink,
         .needsRoot = true},
        {.name = "sticky folder: another name for root's link to the writer's own file",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "mine");
                 s.file("mine/notes.txt", OldContent, 0644, s.writer);
                 s.folder(0755, {0, 0}, "root");
                 s.link("root/link", s.dir / "mine/notes.txt", {0, 0});
                 s.hardLink("MyPassword.txt", "root/link");
                 s.folder(01777, {0, 0});
             },
         .failure = FailureKind::LinkWithOtherNames,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // A folder on the way is a link: followed under the rule for the last name.
        {.name = "the writer's own link to a folder on the way",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "real");
                 s.link("sub", "real", s.writer);
             },
         .target = "sub/MyPassword.txt",
         .way = Way::Created,
         .resolvesTo = "real/MyPassword.txt"},
        {.name = "another user's link to a folder of root's on the way, written by root",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, {0, 0}, "keys");
                 s.file("keys/MyPassword.txt", OldContent, 0600, {0, 0});
                 s.link("sub", s.dir / "keys", s.other);
                 s.folder(0755, s.other);
             },
         .target = "sub/MyPassword.txt",
         .failure = FailureKind::ForeignFolderLink,
         .needsRoot = true},
        {.name = "sticky folder: a neighbour's link to the writer's own folder on the way",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "keys");
                 s.file("keys/MyPassword.txt", OldContent, 0640, s.writer);
                 s.link("sub", "keys", s.neighbour);
                 s.folder(01777, {0, 0});
             },
         .target = "sub/MyPassword.txt",
         .failure = FailureKind::ForeignFolderLink,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // Root's link in a folder another user owns could be a name that user gave it.
        {.name = "root's link to a folder, in another user's folder",
         .prepare =
             [](const Scene& s) {
                 s.folder(0700, s.writer, "keys");
                 s.folder(0755, s.neighbour, "theirs");
                 s.link("theirs/sub", s.dir / "keys", {0, 0});
             },
         .target = "theirs/sub/MyPassword.txt",
         .failure = FailureKind::ForeignFolderLink,
         .writer = Writer::Unprivileged,
         .needsRoot = true},
        // The other user acts the moment the new file is to be named.
        {.name = "a name that appears during the save, in another user's folder, written by root",
         .prepare = [](const Scene& s) { s.folder(0755, s.other); },
         .failure = FailureKind::NameTaken,
         .bytes = 1 << 20,
         .needsRoot = true,
         .moment = Moment::Linking,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.other, [&] {
                     const int fd =
                         ::open((s.dir / "MyPassword.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                     need(fd >= 0 && ::fchmod(fd, 0666) == 0, "make the other user's file");
                     ::close(fd);
                 });
             },
         .changedMeanwhile = {"MyPassword.txt"}},
        {.name = "sticky folder: a name that appears during the save",
         .prepare =
             [](const Scene& s) {
                 s.folder(01777, {0, 0});
             },
         .failure = FailureKind::NameTaken,
         .bytes = 1 << 20,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::Linking,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     const int fd =
                         ::open((s.dir / "MyPassword.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                     need(fd >= 0 && ::fchmod(fd, 0666) == 0, "make the neighbour's file");
                     ::close(fd);
                 });
             },
         .changedMeanwhile = {"MyPassword.txt"}},
        // A folder its group may write, without the sticky bit: a member may rename anything in it.
        {.name = "shared folder: a file of the neighbour's renamed over the temporary file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s, 0644);
                 s.folder(0777, {0, 0});
             },
         .failure = FailureKind::TemporaryFileReplaced,
         .bytes = 1 << 20,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .meanwhile =
             [](const Scene& s, const std::string& temporary) {
                 actAs(s.neighbour, [&] {
                     need(bool(std::ofstream(s.dir / "theirs") << "theirs"), "make the neighbour's file");
                     need(::rename((s.dir / "theirs").c_str(), (s.dir / temporary).c_str()) == 0, "rename");
                 });
             }},
        {.name = "shared folder: a file of the neighbour's renamed over root's temporary file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s, 0644);
                 s.folder(0777, {0, 0});
             },
         .failure = FailureKind::TemporaryFileReplaced,
         .bytes = 1 << 20,
         .needsRoot = true,
         .meanwhile =
             [](const Scene& s, const std::string& temporary) {
                 actAs(s.neighbour, [&] {
                     need(bool(std::ofstream(s.dir / "theirs") << "theirs"), "make the neighbour's file");
                     need(::rename((s.dir / "theirs").c_str(), (s.dir / temporary).c_str()) == 0, "rename");
                 });
             }},
        // Wherever it was taken, the file written holds nothing of the password afterwards.
        {.name = "shared folder: the temporary file moved away",
         .prepare =
             [](const Scene& s) {
                 oldFile(s, 0644);
                 s.folder(0777, {0, 0});
             },
         .failure = FailureKind::TemporaryFileReplaced,
         .bytes = 1 << 20,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .meanwhile =
             [](const Scene& s, const std::string& temporary) {
                 actAs(s.neighbour, [&] {
                     need(::rename((s.dir / temporary).c_str(), (s.dir / "taken").c_str()) == 0, "rename");
                 });
             },
         .changedMeanwhile = {"taken"}},
        // The moment the new file has the target's name, another takes it: the file written keeps
        // nothing of the password, and no "saved" is told.
        {.name = "shared folder: another file renamed over the new file once it has the name",
         .prepare =
             [](const Scene& s) {
                 s.folder(0777, {0, 0});
             },
         .failure = FailureKind::SavedFileReplaced,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::TargetRenamed,
         .meanwhile = takeTheName,
         .changedMeanwhile = {"MyPassword.txt", "taken"}},
        {.name = "shared folder: another file renamed over the replaced file once it has the name",
         .prepare =
             [](const Scene& s) {
                 oldFile(s, 0644);
                 s.folder(0777, {0, 0});
             },
         .failure = FailureKind::SavedFileReplaced,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::TargetRenamed,
         .meanwhile = takeTheName,
         .changedMeanwhile = {"MyPassword.txt", "taken"}},
        // Checked as the writer's own, the temporary file goes before the rename: the folder is held,
        // so it is not a missing folder.
        // A new file has no name until it is whole and synced, so nothing another user could move.
        {.name = "shared folder: a new file has no name in the folder until it is given the target's",
         .prepare =
             [](const Scene& s) {
                 s.folder(0777, {0, 0});
             },
         .way = Way::Created,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::Linking,
         .meanwhile = [](const Scene& s,
                         const std::string&) { need(fs::is_empty(s.dir), "find the folder empty"); }},
        {.name = "shared folder: the temporary file moved away as it is renamed over the old file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s, 0644);
                 s.folder(0777, {0, 0});
             },
         .failure = FailureKind::TemporaryFileReplaced,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::Renaming,
         .meanwhile = moveTheTemporaryFile,
         .changedMeanwhile = {"taken"}},
        // A name changed under the writer is not a folder or a device.
        {.name = "shared folder: another regular file in the target's place as it is opened",
         .prepare =
             [](const Scene& s) {
                 oldFile(s, 0644);
                 s.folder(0777, {0, 0});
             },
         .failure = FailureKind::NameTaken,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::OpeningToWrite,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(bool(std::ofstream(s.dir / "theirs") << "theirs") &&
                              ::chmod((s.dir / "theirs").c_str(), 0666) == 0,
                          "make the neighbour's file");
                     need(::rename((s.dir / "theirs").c_str(), (s.dir / "MyPassword.txt").c_str()) == 0,
                          "rename");
                 });
             },
         .changedMeanwhile = {"MyPassword.txt"}},
        // The writer's own link, checked, is read through the name it was checked under: the
        // neighbour's link put there meanwhile leads to the writer's notes.
        {.name = "shared folder: the writer's own link swapped for the neighbour's as it is read",
         .prepare =
             [](const Scene& s) {
                 s.folder(0777, {0, 0});
                 s.file("mine.txt", OldContent, 0640, s.writer);
                 s.folder(0755, s.writer, "home");
                 s.file("home/notes.txt", OldContent, 0644, s.writer);
                 s.link("MyPassword.txt", "mine.txt", s.writer);
             },
         .resolvesTo = "mine.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::ReadingLink,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(::symlink((s.dir / "home/notes.txt").c_str(), (s.dir / "theirs").c_str()) == 0,
                          "make the neighbour's link");
                     need(::rename((s.dir / "theirs").c_str(), (s.dir / "MyPassword.txt").c_str()) == 0,
                          "rename");
                 });
             },
         .changedMeanwhile = {"MyPassword.txt"}},
        // A link in the folder that was reached leads on from that folder, not from its path again.
        {.name = "shared folder: the folder swapped for the neighbour's as its link is read",
         .prepare =
             [](const Scene& s) {
                 s.folder(0777, {0, 0});
                 s.folder(0755, s.writer, "sub");
                 s.file("sub/mine.txt", OldContent, 0640, s.writer);
                 s.link("sub/MyPassword.txt", "mine.txt", s.writer);
                 s.folder(0777, s.neighbour, "hers");
             },
         .target = "sub/MyPassword.txt",
         .resolvesTo = "was/mine.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::ReadingLink,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(::rename((s.dir / "sub").c_str(), (s.dir / "was").c_str()) == 0 &&
                              ::rename((s.dir / "hers").c_str(), (s.dir / "sub").c_str()) == 0,
                          "swap the folders");
                 });
             },
         .changedMeanwhile = {"sub", "sub/mine.txt", "sub/MyPassword.txt", "hers", "was",
                              "was/MyPassword.txt"},
         .nowAt = "was/mine.txt"},
        // A folder that keeps every name it was given: no temporary name is made in it, as it could
        // not go; a new file needs none.
        {.name = "append-only folder, the writer's own file",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 s.appendOnly(true);
             },
         .way = Way::InPlace,
         .needsRoot = true},
        {.name = "append-only folder, no file yet",
         .prepare = [](const Scene& s) { s.appendOnly(true); },
         .way = Way::Created,
         .needsRoot = true},
        {.name = "append-only folder, a file of another user's, written by root",
         .prepare =
             [](const Scene& s) {
                 s.file("MyPassword.txt", OldContent, 0604, s.other);
                 s.appendOnly(true);
             },
         .failure = FailureKind::AppendOnlyFolder,
         .needsRoot = true},
        {.name = "a link that leads to itself",
         .prepare = [](const Scene& s) { s.link("MyPassword.txt", "MyPassword.txt", s.writer); },
         .failure = FailureKind::LinkLoop},
        {.name = "a file marked unchangeable",
         .prepare =
             [](const Scene& s) {
                 oldFile(s);
                 s.unchangeable("MyPassword.txt", true);
             },
         .failure = FailureKind::ReadOnlyFile,
         .needsRoot = true,
         .unchangeable = true},
        // The folder holds what a save that died left: wiped and removed by the next save, unless a
        // running save holds it.
        {.name = "a temporary file a save that died left is wiped and removed",
         .prepare = [](const Scene& s) { s.file(".tamberly-42.tmp", std::string(7, 'n'), 0600, s.writer); },
         .way = Way::Created,
         .sweptAway = {".tamberly-42.tmp"}},
        {.name = "a temporary file a running save holds stays",
         .prepare =
             [](const Scene& s) {
                 s.file(".tamberly-42.tmp", "held", 0600, s.writer);
                 // Held by the child until it ends, as a running save holds its own.
                 const int held = ::open((s.dir / ".tamberly-42.tmp").c_str(), O_RDONLY | O_CLOEXEC);
                 need(held >= 0 && ::flock(held, LOCK_EX) == 0, "hold the file");
             },
         .way = Way::Created},
        {.name = "another user's file named as a temporary one stays",
         .prepare = [](const Scene& s) { s.file(".tamberly-42.tmp", "theirs", 0644, s.other); },
         .way = Way::Created,
         .needsRoot = true},
        {.name = "a disk that keeps no permissions: saved, and told that anyone may read it",
         .prepare = nothing,
         .way = Way::Created,
         .needsRoot = true,
         .mount = Mount::Ntfs,
         .readableByAll = true},
        {.name = "a disk that keeps no permissions: a replaced file, told the same",
         .prepare =
             [](const Scene& s) {
                 need(bool(std::ofstream(s.dir / "MyPassword.txt") << OldContent), "write");
             },
         .needsRoot = true,
         .mount = Mount::Ntfs,
         .readableByAll = true},
        // The old file removed and another put under its name as the new one is renamed in: the
        // exchange brings the other file out, and it goes back.
        {.name = "shared folder: a name planted as the replaced file is renamed in",
         .prepare =
             [](const Scene& s) {
                 oldFile(s, 0644);
                 s.folder(0777, {0, 0});
             },
         .failure = FailureKind::NameTaken,
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::Renaming,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(::unlink((s.dir / "MyPassword.txt").c_str()) == 0, "remove the old file");
                     need(bool(std::ofstream(s.dir / "MyPassword.txt") << "theirs"), "plant a file");
                 });
             },
         .changedMeanwhile = {"MyPassword.txt"}},
        // The folder moved away and another put under its name the moment the new file is named in
        // it: the write says where the file is now, not the path that leads to the other folder.
        {.name = "shared folder: the target's folder moved away as the file is named, another in its place",
         .prepare =
             [](const Scene& s) {
                 s.folder(0777, {0, 0});
                 s.folder(0755, s.writer, "sub");
             },
         .target = "sub/MyPassword.txt",
         .way = Way::Created,
         .resolvesTo = "moved/MyPassword.txt",
         .writer = Writer::Unprivileged,
         .needsRoot = true,
         .moment = Moment::TargetRenamed,
         .meanwhile =
             [](const Scene& s, const std::string&) {
                 actAs(s.neighbour, [&] {
                     need(::rename((s.dir / "sub").c_str(), (s.dir / "moved").c_str()) == 0,
                          "move the folder");
                     need(::mkdir((s.dir / "sub").c_str(), 0777) == 0, "put another folder there");
                 });
             },
         .changedMeanwhile = {"sub", "moved", "sub/MyPassword.txt"},
         .nowAt = "moved/MyPassword.txt"},
        // Root replacing another user's file hands it over only once it is in place: until then
        // that user cannot open it.
        {.name = "another user's file replaced by root: the new file is not theirs before it is in place",
         .prepare =
             [](const Scene& s) {
                 s.file("MyPassword.txt", OldContent, 0640, s.other);
                 s.folder(0755, s.other);
             },
         .needsRoot = true,
         .moment = Moment::Renaming,
         .meanwhile =
             [](const Scene& s, const std::string& temporary) {
                 need(!temporary.empty(), "find the temporary file");
                 actAs(s.other, [&] {
                     const int fd = ::open((s.dir / temporary).c_str(), O_RDONLY | O_CLOEXEC);
                     if (fd >= 0)
                         ::close(fd);
                     need(fd < 0, "be kept out of the temporary file");
                 });
             }},
        {.name = "a folder name that is not UTF-8",
         .prepare = [](const Scene& s) { s.folder(0700, s.writer, "chosen\xff"); },
         .target = "chosen\xff/MyPassword.txt",
         .way = Way::Created},
        {.name = "a folder name that ends in a backslash",
         .prepare = [](const Scene& s) { s.folder(0700, s.writer, "odd\\"); },
         .target = "odd\\/MyPassword.txt",
         .way = Way::Created},
    };
}

void checkRows(bool asRoot)
{
    const Ids self{::geteuid(), ::getegid()};
    const Ids writerOfUnprivileged = isRoot() ? nobody() : self;

    struct Base
    {
        fs::path path;
        ~Base() { removeTree(path); }
    } base;
    char pattern[] = "/tmp/tamberly-writer-XXXXXX";
    REQUIRE(::mkdtemp(pattern) != nullptr);
    base.path = pattern;
    // Another user's writes must reach the rows' folders.
    REQUIRE(::chmod(pattern, 0755) == 0);

    for (const Row& row : writerRows()) {
        if (row.needsRoot != asRoot)
            continue;
        SUBCASE(row.name)
        {
            Scene scene;
            scene.dir = base.path / "row";
            fs::create_directory(scene.dir);
            scene.writer = row.writer == Writer::Unprivileged ? writerOfUnprivileged : self;
            scene.other = scene.writer.uid == 0 ? nobody() : Ids{0, 0};
            scene.neighbour = stranger();
            // The folder is the writer's own unless the row says otherwise.
            REQUIRE(::chown(scene.dir.c_str(), scene.writer.uid, scene.writer.gid) == 0);

            const Outcome outcome = run(row, scene);
            removeTree(scene.dir);
            if (!outcome.skipped.empty()) {
                MESSAGE("skipped: ", std::string(row.name), ": ", outcome.skipped);
                continue;
            }

            CHECK(kindName(outcome.failure) == kindName(row.failure));
            // Nothing of the password is anywhere but in the file a success wrote.
            const std::string password(std::min<std::size_t>(row.bytes, 7), 'n');
            for (const auto& [path, entry] : outcome.after.tree) {
                if (!row.failure && path == row.resolvesTo)
                    continue;
                INFO(path);
                CHECK(entry.bytes.find(password) == std::string::npos);
            }
            // A temporary file the folder would not let go is left empty, and named.
            std::vector<std::string> except = row.changedMeanwhile;
            for (const std::string& name : row.sweptAway) {
                CHECK_MESSAGE(outcome.after.tree.count(name) == 0, name, " is still there");
                except.push_back(name);
            }
            CHECK(outcome.readableByAll == row.readableByAll);
            CHECK(outcome.nowAt == row.nowAt);
            CHECK(!outcome.emptiedFileLeft.empty() == row.leavesEmptiedFile);
            if (row.leavesEmptiedFile) {
                const auto left = outcome.after.tree.find(outcome.emptiedFileLeft);
                REQUIRE(left != outcome.after.tree.end());
                CHECK(left->second.type == 'f');
                CHECK(left->second.bytes.empty());
                except.push_back(outcome.emptiedFileLeft);
            }
            // What another user did to the writer's temporary file is theirs.
            for (const auto& [path, entry] : outcome.after.tree)
                if (path.starts_with(".tamberly-") && row.meanwhile)
                    except.push_back(path);
            if (row.failure) {
                // Nothing changed, nothing was left behind: no temporary file, the same bytes, mode,
                // owner and inode everywhere, and the target still what it was.
                CHECK(shown(outcome.after, except) == shown(outcome.before, except));
                if (row.changedMeanwhile.empty())
                    CHECK(show(outcome.after.target) == show(outcome.before.target));
                continue;
            }
            except.push_back(row.resolvesTo);
            CHECK(shown(outcome.after, except) == shown(outcome.before, except));
            const Entry& was = outcome.before.target;
            const auto written = outcome.after.tree.find(row.resolvesTo);
            REQUIRE(written != outcome.after.tree.end());
            const Entry& now = written->second;
            CHECK(now.type == 'f');
            CHECK(now.bytes == std::string(row.bytes, 'n'));
            // The target's name leads there, unless another user changed it meanwhile.
            const auto& changed = row.changedMeanwhile;
            if (std::find(changed.begin(), changed.end(), row.target) == changed.end())
                CHECK(outcome.after.target.inode == now.inode);
            switch (row.way) {
            case Way::Created:
                CHECK(was.type == '-');
                // A folder's default access list gives the new file no named entries.
                CHECK(now.attributes.find("system.posix_acl_access") == std::string::npos);
                if (row.readableByAll)
                    break;
                CHECK(now.mode == 0600);
                CHECK(now.uid == scene.writer.uid);
                break;
            case Way::Replaced:
            case Way::InPlace:
                CHECK(was.type == 'f');
                if (row.readableByAll)
                    break;
                CHECK(now.mode == was.mode);
                CHECK(now.uid == was.uid);
                CHECK(now.gid == was.gid);
                CHECK(now.attributes == was.attributes);
                // A rename brings a new inode; a rewrite in place keeps the old one.
                CHECK((now.inode == was.inode) == (row.way == Way::InPlace));
                break;
            }
        }
    }
}

} // namespace

TEST_CASE("writing a file replaces only a regular file, keeps its access, and on failure leaves "
          "everything as it was")
{
    checkRows(false);
}

TEST_CASE("as root: other users' files and links, attributes only root sets, mounts")
{
    checkRows(true);
}

int main(int argc, char** argv)
{
    // "--as-root" runs the rows that need root, and reports them skipped without it.
    const bool asRoot = argc > 1 && std::string(argv[1]) == "--as-root";
    if (asRoot && !isRoot()) {
        std::puts("SKIPPED: these rows need root");
        return 77;
    }
    doctest::Context context(argc - (asRoot ? 1 : 0), argv + (asRoot ? 1 : 0));
    context.addFilter(asRoot ? "test-case" : "test-case-exclude", "as root:*");
    return context.run();
}
