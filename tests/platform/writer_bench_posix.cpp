// The bench the Linux writer rows run on: each row in a child process, its folder described before
// and after, another user's step played by a helper that stops the writer at the row's moment.

#include "writer_bench_posix.h"

#include "file_size_signal.h"
#include "system_file_writer.h"

#include <doctest/doctest.h>

namespace writer_bench {

namespace {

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

} // namespace

void checkRows(const std::vector<Row>& rows, bool asRoot)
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

    for (const Row& row : rows) {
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

} // namespace writer_bench
