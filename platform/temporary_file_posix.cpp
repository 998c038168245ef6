// The Linux writer's temporary file: nameless until whole where it can be, wiped on every way out,
// and what a save that died left swept away by the next one.

#include "files_posix.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace tamberly::posix {

namespace {

constexpr char Prefix[] = ".tamberly-";
constexpr char Suffix[] = ".tmp";

std::string randomName()
{
    std::random_device random;
    const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
    return Prefix + std::to_string(tag) + Suffix;
}

// Named as this writer names its temporary files.
bool isTemporaryName(const std::string& name)
{
    const std::size_t prefix = std::strlen(Prefix);
    const std::size_t suffix = std::strlen(Suffix);
    if (name.size() <= prefix + suffix || !name.starts_with(Prefix) || !name.ends_with(Suffix))
        return false;
    for (std::size_t at = prefix; at < name.size() - suffix; ++at)
        if (name[at] < '0' || name[at] > '9')
            return false;
    return true;
}

// A running save holds its file locked; the lock goes with the process, however it ends. Where the
// file system takes no locks (ENOLCK), no sweep can take one either, so none removes the file.
void lock(int fd) noexcept
{
    retried([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

std::string procPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// A name that still leads to the file held open.
bool leadsTo(int folder, const std::string& name, int fd)
{
    struct stat held = {};
    struct stat named = {};
    return statOf(fd, &held) == 0 && statAt(folder, name.c_str(), &named) == 0 && sameFile(named, held);
}

// A folder that is there but makes no files (/proc) is not a missing one.
[[noreturn]] void failMaking(int folder)
{
    struct stat status = {};
    if (errno == ENOENT && statOf(folder, &status) == 0 && S_ISDIR(status.st_mode))
        throw FileWriteError(FailureKind::NoPermission, ENOENT);
    failIn(folder, errno);
}

} // namespace

TemporaryFile::TemporaryFile(int folder) : m_folder(folder)
{
    // Only its owner may read it, whatever the umask: the mode is set again once it is written.
    m_fd = Descriptor(retried([&] { return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); }));
    if (m_fd.get() >= 0) {
        lock(m_fd.get());
        return;
    }
    // Where the file system makes no nameless files, the file has a name from the start.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        failMaking(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = randomName();
        Descriptor fd(retried([&] {
            return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        }));
        if (fd.get() >= 0) {
            m_fd = std::move(fd);
            m_name = std::move(name);
            lock(m_fd.get());
            return;
        }
        if (errno != EEXIST)
            failMaking(folder);
    }
    fail(EEXIST);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_folder(other.m_folder), m_name(std::move(other.m_name)), m_fd(std::move(other.m_fd)),
      m_kept(std::exchange(other.m_kept, true))
{
}

TemporaryFile::~TemporaryFile()
{
    discard();
}

void TemporaryFile::giveName()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = randomName();
        if (linkAs(name)) {
            m_name = std::move(name);
            return;
        }
    }
    fail(EEXIST);
}

bool TemporaryFile::linkAs(const std::string& name)
{
    if (retried([&] {
            return ::linkat(AT_FDCWD, procPath(m_fd.get()).c_str(), m_folder, name.c_str(),
                            AT_SYMLINK_FOLLOW);
        }) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    failIn(m_folder, errno);
}

void TemporaryFile::checkOwn() const
{
    struct stat written = {};
    struct stat named = {};
    if (statOf(m_fd.get(), &written) != 0)
        failWithErrno();
    if (statAt(m_folder, m_name.c_str(), &named) != 0) {
        if (errno == ENOENT)
            refuse(FailureKind::TemporaryFileReplaced);
        failWithErrno();
    }
    if (!sameFile(named, written) || written.st_nlink != 1)
        refuse(FailureKind::TemporaryFileReplaced);
}

std::optional<LeftFile> TemporaryFile::discard() noexcept
{
    if (m_kept || m_fd.get() < 0)
        return std::nullopt;
    m_kept = true;
    const bool wiped = wipe(m_fd.get());
    // A name that another file took meanwhile is not this one's to remove.
    if (!named() || !leadsTo(m_folder, m_name, m_fd.get()))
        return std::nullopt;
    if (retried([&] { return ::unlinkat(m_folder, m_name.c_str(), 0); }) != 0)
        return LeftFile{m_name, wiped};
    return std::nullopt;
}

void TemporaryFile::dropName() noexcept
{
    m_kept = true;
    retried([&] { return ::unlinkat(m_folder, m_name.c_str(), 0); });
}

bool wipe(int fd) noexcept
{
    struct stat status = {};
    if (statOf(fd, &status) != 0)
        return false;
    static const unsigned char zeros[4096] = {};
    bool overwritten = true;
    for (off_t at = 0; at < status.st_size;) {
        const std::size_t size = std::size_t(std::min<off_t>(status.st_size - at, off_t(sizeof zeros)));
        const ssize_t written = ::pwrite(fd, zeros, size, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            overwritten = false;
            break;
        }
        at += written;
    }
    retried([&] { return ::fdatasync(fd); });
    const bool emptied = retried([&] { return ::ftruncate(fd, 0); }) == 0;
    const bool synced = retried([&] { return ::fsync(fd); }) == 0;
    // Emptied and synced, the old blocks are no longer the file's even where they could not be
    // overwritten.
    return (emptied && synced) || (overwritten && synced);
}

namespace {

void sweep(int folder)
{
    const int readable = retried([&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (readable < 0)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(readable), ::closedir);
    if (!entries) {
        ::close(readable);
        return;
    }
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name))
            continue;
        const Descriptor fd(retried([&] {
            return ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        }));
        struct stat status = {};
        // Only this user's own, one-named file, and only when no running save holds its lock.
        if (fd.get() < 0 || statOf(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != self || status.st_nlink != 1 ||
            retried([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0 ||
            !leadsTo(folder, name, fd.get()))
            continue;
        wipe(fd.get());
        retried([&] { return ::unlinkat(folder, name.c_str(), 0); });
    }
}

} // namespace

void sweepLeftovers(int folder) noexcept
{
    // What a dead save left is removed when it can be; a sweep that fails keeps the save going.
    try {
        sweep(folder);
    } catch (const std::exception&) {
    }
}

void syncFolder(int folder, int file)
{
    const Descriptor fd(retried([&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    const bool synced = fd.get() >= 0 ? retried([&] { return ::fsync(fd.get()); }) == 0
                                      : retried([&] { return ::syncfs(file); }) == 0;
    // Some file systems sync no folder (EINVAL); there the rename is as durable as they make it.
    if (!synced && errno != EINVAL && errno != EROFS)
        failUnchecked(errno);
}

} // namespace tamberly::posix
