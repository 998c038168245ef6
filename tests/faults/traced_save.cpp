// Runs the save driver under ptrace at its syscall stops, kills it or fails one call, and notes
// which writes and names were synced.

#include "traced_save.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faults {

namespace {

// Every x86_64 call that takes a file, a folder or a descriptor of one; memory, signals, ids and
// the clock are not the save's business.
struct Named
{
    // The macro below fills both fields from one word, so FAULTS_CALL(read) gives SYS_read and
    // "read" and the two cannot drift apart.
    long number;
    const char* name;
};

// clang-format off
#define FAULTS_CALL(call) Named{SYS_##call, #call}
// clang-format on
constexpr Named FileCalls[] = {
    FAULTS_CALL(read),
    FAULTS_CALL(write),
    FAULTS_CALL(open),
    FAULTS_CALL(close),
    FAULTS_CALL(stat),
    FAULTS_CALL(fstat),
    FAULTS_CALL(lstat),
    FAULTS_CALL(lseek),
    FAULTS_CALL(pread64),
    FAULTS_CALL(pwrite64),
    FAULTS_CALL(readv),
    FAULTS_CALL(writev),
    FAULTS_CALL(access),
    FAULTS_CALL(dup),
    FAULTS_CALL(dup2),
    FAULTS_CALL(sendfile),
    FAULTS_CALL(fcntl),
    FAULTS_CALL(flock),
    FAULTS_CALL(fsync),
    FAULTS_CALL(fdatasync),
    FAULTS_CALL(truncate),
    FAULTS_CALL(ftruncate),
    FAULTS_CALL(getdents),
    FAULTS_CALL(getcwd),
    FAULTS_CALL(chdir),
    FAULTS_CALL(fchdir),
    FAULTS_CALL(rename),
    FAULTS_CALL(mkdir),
    FAULTS_CALL(rmdir),
    FAULTS_CALL(creat),
    FAULTS_CALL(link),
    FAULTS_CALL(unlink),
    FAULTS_CALL(symlink),
    FAULTS_CALL(readlink),
    FAULTS_CALL(chmod),
    FAULTS_CALL(fchmod),
    FAULTS_CALL(chown),
    FAULTS_CALL(fchown),
    FAULTS_CALL(lchown),
    FAULTS_CALL(mknod),
    FAULTS_CALL(statfs),
    FAULTS_CALL(fstatfs),
    FAULTS_CALL(sync),
    FAULTS_CALL(ioctl),
    FAULTS_CALL(setxattr),
    FAULTS_CALL(lsetxattr),
    FAULTS_CALL(fsetxattr),
    FAULTS_CALL(getxattr),
    FAULTS_CALL(lgetxattr),
    FAULTS_CALL(fgetxattr),
    FAULTS_CALL(listxattr),
    FAULTS_CALL(llistxattr),
    FAULTS_CALL(flistxattr),
    FAULTS_CALL(removexattr),
    FAULTS_CALL(lremovexattr),
    FAULTS_CALL(fremovexattr),
    FAULTS_CALL(getdents64),
    FAULTS_CALL(fadvise64),
    FAULTS_CALL(openat),
    FAULTS_CALL(mkdirat),
    FAULTS_CALL(mknodat),
    FAULTS_CALL(fchownat),
    FAULTS_CALL(futimesat),
    FAULTS_CALL(newfstatat),
    FAULTS_CALL(unlinkat),
    FAULTS_CALL(renameat),
    FAULTS_CALL(linkat),
    FAULTS_CALL(symlinkat),
    FAULTS_CALL(readlinkat),
    FAULTS_CALL(fchmodat),
    FAULTS_CALL(faccessat),
    FAULTS_CALL(sync_file_range),
    FAULTS_CALL(utimensat),
    FAULTS_CALL(fallocate),
    FAULTS_CALL(dup3),
    FAULTS_CALL(preadv),
    FAULTS_CALL(pwritev),
    FAULTS_CALL(name_to_handle_at),
    FAULTS_CALL(open_by_handle_at),
    FAULTS_CALL(syncfs),
    FAULTS_CALL(renameat2),
    FAULTS_CALL(copy_file_range),
    FAULTS_CALL(preadv2),
    FAULTS_CALL(pwritev2),
    FAULTS_CALL(statx),
#ifdef SYS_close_range
    FAULTS_CALL(close_range),
#endif
#ifdef SYS_openat2
    FAULTS_CALL(openat2),
#endif
#ifdef SYS_faccessat2
    FAULTS_CALL(faccessat2),
#endif
#ifdef SYS_fchmodat2
    FAULTS_CALL(fchmodat2),
#endif
};
#undef FAULTS_CALL

// The save's own calls are bracketed by this one, which nothing else in the driver makes.
constexpr long Mark = SYS_getppid;

// Follows the kernel's link for an open descriptor, so the answer is the file itself, even after a
// rename or unlink has changed its names. Gives nothing when the process has no such descriptor.
std::optional<FileId> fileOf(pid_t pid, std::uint64_t fd)
{
    struct stat status = {};
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(static_cast<int>(fd));
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

// A text in the driver's memory, read while it is stopped.
std::string textAt(pid_t pid, std::uint64_t address)
{
    // Reads 256 bytes at a time until a terminating zero, a failed read or 4096 bytes, so a text
    // without an end costs at most 16 chunks.
    std::string text;
    char chunk[256];
    for (std::uint64_t at = address; text.size() < 4096; at += sizeof chunk) {
        iovec local{chunk, sizeof chunk};
        iovec remote{reinterpret_cast<void*>(at), sizeof chunk};
        const ssize_t got = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (got <= 0)
            break;
        const std::string_view part(chunk, static_cast<std::size_t>(got));
        const std::size_t end = part.find('\0');
        // Without a zero in the chunk, end is npos and substr takes the whole chunk.
        text.append(part.substr(0, end));
        if (end != std::string_view::npos)
            break;
    }
    return text;
}

// The descriptor whose file a successful call changes or syncs, by the call's kind. A naming call
// counts only when it names the target: a temporary file's own name need not outlive a power cut.
enum class Effect { None, Change, Sync, SyncAll, Naming };

// Which argument of a naming call holds the name it makes, or -1 for a call that names nothing.
int namedArgument(const Call& call)
{
    // Positions follow each call's signature: rename(old, new) has the new name at 1,
    // renameat(folder, old, folder, new) at 3.
    switch (call.number) {
    case SYS_rename:
    case SYS_link:
        return 1;
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat:
        return 3;
    case SYS_creat:
    case SYS_mknod:
        return 0;
    case SYS_mknodat:
        return 1;
    case SYS_open:
        // The flags decide: an open without O_CREAT can make no name, so it is not a naming call.
        return (call.args[1] & O_CREAT) ? 0 : -1;
    case SYS_openat:
        return (call.args[2] & O_CREAT) ? 1 : -1;
    default:
        return -1;
    }
}

Effect effectOf(const Call& call, int& fdArgument)
{
    // Most calls handled here have the descriptor first; copy_file_range has its source first and
    // the changed file third, hence the 2 below.
    fdArgument = 0;
    if (namedArgument(call) >= 0)
        return Effect::Naming;
    switch (call.number) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
    case SYS_pwritev2:
    case SYS_ftruncate:
    case SYS_fallocate:
    case SYS_sendfile:
        return Effect::Change;
    case SYS_copy_file_range:
        fdArgument = 2;
        return Effect::Change;
    case SYS_fsync:
    case SYS_fdatasync:
        return Effect::Sync;
    case SYS_sync:
    case SYS_syncfs:
        return Effect::SyncAll;
    default:
        return Effect::None;
    }
}

void need(bool done, const char* what)
{
    // The caller's condition has already run its system call, so errno still tells why it failed.
    if (!done)
        throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

bool Durability::synced(const FileId& file) const
{
    // Compares positions in the run, with -1 for never synced. A change at 12 and an fsync at 15
    // count as synced; another change at 20 undoes that until a later sync. A file the run never
    // changed counts as synced.
    const auto changed = lastChange.find(file);
    const auto synced = lastSync.find(file);
    const long fileSync = std::max(synced == lastSync.end() ? -1 : synced->second, lastSyncAll);
    return changed == lastChange.end() || fileSync > changed->second;
}

bool Durability::holds(const FileId& file, const std::optional<FileId>& folder) const
{
    // Stricter than synced: a file the run never changed does not hold, since none of the save's
    // data went into it.
    if (!lastChange.contains(file) || !synced(file))
        return false;
    if (lastNaming < 0 || !folder)
        return true;
    const auto folderSynced = lastSync.find(*folder);
    // A new name lives in the folder, so the folder's sync must come after the naming: a naming at
    // 30 holds with a folder sync at 33, not with one at 28.
    return std::max(folderSynced == lastSync.end() ? -1 : folderSynced->second, lastSyncAll) > lastNaming;
}

bool mayBeShort(long number)
{
    // Both calls take their byte count as the third argument, which the short write in traceSave
    // relies on.
    return number == SYS_write || number == SYS_pwrite64;
}

bool isFileCall(long number)
{
    for (const Named& call : FileCalls)
        if (call.number == number)
            return true;
    return false;
}

std::string callName(long number)
{
    for (const Named& call : FileCalls)
        if (call.number == number)
            return call.name;
    return "call " + std::to_string(number);
}

TracedSave traceSave(const Launch& launch, const std::optional<Fault>& fault)
{
    int out[2];
    // Close-on-exec drops both original ends in the driver, while the copy dup2 makes on its
    // standard output stays open. The pipe can then reach its end once the driver is gone.
    need(::pipe2(out, O_CLOEXEC) == 0, "pipe");
    // These pointers borrow the strings in launch, which must stay unchanged until the child has
    // called execve.
    std::vector<char*> argv{const_cast<char*>(launch.driver.c_str())};
    for (const std::string& arg : launch.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : launch.env)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    need(pid >= 0, "fork");
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit leaves the copied stdio buffers of the parent
        // unflushed.
        _exit(127);
    }
    ::close(out[1]);

    TracedSave save;
    int status = 0;
    need(::waitpid(pid, &status, 0) == pid, "wait for the driver to start");
    // A successful execve stops the traced child with SIGTRAP. An exit here, such as 127, means
    // that the driver never ran, and the result holds only the status.
    if (!WIFSTOPPED(status)) {
        ::close(out[0]);
        save.status = status;
        return save;
    }
    // TRACESYSGOOD adds 0x80 to the signal of a syscall stop, which tells it from a real SIGTRAP
    // in the loop; EXITKILL keeps the driver from outliving its tracer.
    need(::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0,
         "set the trace options");

    // 0 before the save, 1 during it, 2 after it; only calls made at 1 are counted.
    int marks = 0;
    // Numbers every system call entered, counted or not, so that changes, syncs and namings share
    // one order.
    long sequence = 0;
    // Carries the error from the call's entry stop to its exit stop, where the result can be set.
    int pendingError = 0;
    Call current{};
    bool counted = false;
    bool namesTarget = false;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole text.
    const std::string targetName = launch.target.substr(launch.target.rfind('/') + 1);
    int signal = 0;
    for (;;) {
        // ESRCH is let through because the driver may just have been killed; waitpid then reports
        // how it ended.
        need(::ptrace(PTRACE_SYSCALL, pid, nullptr, signal) == 0 || errno == ESRCH, "resume the driver");
        signal = 0;
        need(::waitpid(pid, &status, 0) == pid, "wait for the driver");
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (!WIFSTOPPED(status))
            continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // Other signals are handed to the driver on the next resume; a plain SIGTRAP is
            // dropped.
            signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info = {};
        // This request returns the number of bytes available, so success is above zero.
        need(::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0, "read the call");
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            ++sequence;
            current.number = static_cast<long>(info.entry.nr);
            for (std::size_t at = 0; at < current.args.size(); ++at)
                current.args[at] = info.entry.args[at];
            // Must be cleared at each entry, or the exit of an uncounted call would be taken for
            // the save's.
            counted = false;
            if (current.number == Mark) {
                ++marks;
                continue;
            }
            if (marks != 1 || !isFileCall(current.number))
                continue;
            counted = true;
            save.calls.push_back(current);
            // Only the last path component is compared, so a full path and a name relative to a
            // folder descriptor both match. namesTarget may be stale after other calls, but is
            // read only for naming calls, which set it here.
            if (const int named = namedArgument(current); named >= 0) {
                const std::string name = textAt(pid, current.args[static_cast<std::size_t>(named)]);
                namesTarget = name.substr(name.rfind('/') + 1) == targetName;
            }
            if (save.calls.size() > launch.callLimit) {
                save.endless = true;
                ::kill(pid, SIGKILL);
                continue;
            }
            // The call was added above, so the list's size is its number counted from 1, and a
            // call that the driver is killed at is the last one listed.
            if (!fault || fault->call != save.calls.size())
                continue;
            if (fault->error == 0) {
                save.killed = true;
                ::kill(pid, SIGKILL);
                continue;
            }
            user_regs_struct registers = {};
            if (fault->error == ShortWrite) {
                // Half of one byte would be zero, so writes under two bytes go through whole.
                if (!mayBeShort(current.number) || current.args[2] < 2)
                    continue;
                need(::ptrace(PTRACE_GETREGS, pid, nullptr, &registers) == 0, "read the registers");
                // A count of 9 becomes 4. The kernel really writes those bytes, so the exit stop
                // records the call as an ordinary change, while save.calls keeps the 9.
                registers.rdx = current.args[2] / 2; // the byte count
                need(::ptrace(PTRACE_SETREGS, pid, nullptr, &registers) == 0, "shorten the write");
                continue;
            }
            need(::ptrace(PTRACE_GETREGS, pid, nullptr, &registers) == 0, "read the registers");
            registers.orig_rax = static_cast<unsigned long long>(-1); // the kernel skips the call
            need(::ptrace(PTRACE_SETREGS, pid, nullptr, &registers) == 0, "skip the call");
            pendingError = fault->error;
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            if (pendingError != 0) {
                user_regs_struct registers = {};
                need(::ptrace(PTRACE_GETREGS, pid, nullptr, &registers) == 0, "read the registers");
                // The kernel returns errors as negative numbers in rax: error 5 goes in as -5, and
                // the C library turns it into -1 with errno 5.
                registers.rax = static_cast<unsigned long long>(-static_cast<long long>(pendingError));
                need(::ptrace(PTRACE_SETREGS, pid, nullptr, &registers) == 0, "fail the call");
                pendingError = 0;
                continue;
            }
            // Failed calls changed, synced and named nothing, so they leave durability alone.
            if (!counted || info.exit.is_error)
                continue;
            int fdArgument = 0;
            const Effect effect = effectOf(current, fdArgument);
            if (effect == Effect::Naming) {
                if (namesTarget) {
                    save.durability.lastNaming = sequence;
                    struct stat named = {};
                    // The driver is stopped just after the naming, so the target's path already
                    // leads to the new file. lstat looks at the name itself rather than through a
                    // symbolic link. Once set, namedUnsynced stays set, even if a sync follows.
                    if (::lstat(launch.target.c_str(), &named) == 0 &&
                        !save.durability.synced({named.st_dev, named.st_ino}))
                        save.durability.namedUnsynced = true;
                }
            } else if (effect == Effect::SyncAll) {
                save.durability.lastSyncAll = sequence;
            } else if (effect != Effect::None) {
                // The descriptor still names the same file after the call: none of these closes it.
                if (const auto file = fileOf(pid, current.args[static_cast<std::size_t>(fdArgument)]))
                    (effect == Effect::Change ? save.durability.lastChange
                                              : save.durability.lastSync)[*file] = sequence;
            }
        }
    }
    // The pipe is read only after the driver has ended, so all it prints must fit in the pipe's
    // buffer.
    save.status = status;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        save.told.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    if (!save.told.empty() && save.told.back() == '\n')
        save.told.pop_back();
    return save;
}

} // namespace faults
