#include "file_writer_posix.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamberly {

namespace {

namespace fs = std::filesystem;

FailureKind kindOf(int code)
{
    switch (code) {
    case ENOSPC:
    case EFBIG: // a file-size limit: to the user, as little room as a full disk
        return FailureKind::NoSpace;
    case EDQUOT:
        return FailureKind::Quota;
    case EACCES:
    case EPERM:
        return FailureKind::NoPermission;
    case EROFS:
        return FailureKind::ReadOnlyFileSystem;
    case ENOENT:
    case ENOTDIR:
        return FailureKind::FolderMissing;
    case ENAMETOOLONG:
        return FailureKind::NameTooLong;
    case EISDIR:
        return FailureKind::NotRegularFile;
    case EIO:
        return FailureKind::IoError;
    default:
        return FailureKind::Other;
    }
}

[[noreturn]] void fail(int code)
{
    throw FileWriteError(kindOf(code), code);
}

[[noreturn]] void failWithErrno()
{
    fail(errno);
}

// Closes on every way out; close() itself is checked where the data depends on it.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const noexcept { return m_fd; }
    void adopt(int fd) noexcept { m_fd = fd; }

    void close()
    {
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0)
            failWithErrno();
    }

private:
    int m_fd;
};

void writeAll(int fd, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWithErrno();
        }
        if (written == 0)
            fail(EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void syncAndClose(Descriptor& file)
{
    if (::fsync(file.get()) != 0)
        failWithErrno();
    file.close();
}

// What the target names once symbolic links are followed: the link stays, the file it names is
// the one replaced. A name that does not exist yet is created where the last link points.
struct Resolved
{
    fs::path path;
    bool exists = false;
    struct stat status = {};
};

Resolved resolve(const fs::path& target)
{
    constexpr int maxLinks = 40; // the kernel's own limit
    Resolved resolved{target};
    for (int links = 0;; ++links) {
        if (::lstat(resolved.path.c_str(), &resolved.status) != 0) {
            if (errno == ENOENT)
                return resolved;
            failWithErrno();
        }
        if (!S_ISLNK(resolved.status.st_mode))
            break;
        if (links == maxLinks)
            fail(ELOOP);
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(resolved.path.c_str(), link.data(), link.size());
        if (length < 0)
            failWithErrno();
        if (static_cast<std::size_t>(length) == link.size())
            fail(ENAMETOOLONG);
        link.resize(static_cast<std::size_t>(length));
        resolved.path = resolved.path.parent_path() / fs::path(link);
    }
    resolved.exists = true;
    // A FIFO, device or socket is never opened: opening a FIFO alone would wait for a reader.
    if (!S_ISREG(resolved.status.st_mode))
        throw FileWriteError(FailureKind::NotRegularFile, 0);
    return resolved;
}

fs::path folderOf(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A new, empty file next to the target that only its owner can read; removed again unless kept.
class TemporaryFile
{
public:
    explicit TemporaryFile(const fs::path& folder)
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
            m_path = folder / (".tamberly-" + std::to_string(tag) + ".tmp");
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                  S_IRUSR | S_IWUSR);
            if (fd >= 0) {
                m_fd.adopt(fd);
                return;
            }
            if (errno != EEXIST)
                failWithErrno();
        }
        fail(EEXIST);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!m_kept)
            ::unlink(m_path.c_str());
    }

    Descriptor& descriptor() { return m_fd; }
    const fs::path& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    fs::path m_path;
    Descriptor m_fd{-1};
    bool m_kept = false;
};

bool mayNotChange(int code)
{
    return code == EPERM || code == EACCES;
}

void syncFolder(const fs::path& folder)
{
    Descriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() < 0)
        failWithErrno();
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    if (::fsync(handle.get()) != 0 && errno != EINVAL)
        failWithErrno();
}

// The old file keeps its inode, so its mode, owner, group and links stay. The new length is reserved
// before the first byte changes, so a full disk fails here with the old content untouched.
void rewriteInPlace(const Resolved& resolved, std::span<const unsigned char> bytes)
{
    // Read access too where there is one: without native support the reservation reads each block.
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Descriptor file(::open(resolved.path.c_str(), O_RDWR | flags));
    if (file.get() < 0 && errno == EACCES)
        file.adopt(::open(resolved.path.c_str(), O_WRONLY | flags));
    if (file.get() < 0)
        failWithErrno();
    struct stat opened = {};
    if (::fstat(file.get(), &opened) != 0)
        failWithErrno();
    // Another file may have been put there since it was looked at.
    if (!S_ISREG(opened.st_mode) || opened.st_dev != resolved.status.st_dev ||
        opened.st_ino != resolved.status.st_ino)
        throw FileWriteError(FailureKind::NotRegularFile, 0);
    if (!bytes.empty()) {
        const int reserved = ::posix_fallocate(file.get(), 0, static_cast<off_t>(bytes.size()));
        // Where the file system cannot reserve space (and a write-only file cannot be probed block by
        // block) the write goes ahead unreserved.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL && reserved != EBADF)
            fail(reserved);
    }
    writeAll(file.get(), bytes);
    if (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0)
        failWithErrno();
    syncAndClose(file);
}

} // namespace

void PosixFileWriter::replaceFile(const fs::path& target, std::span<const unsigned char> bytes)
{
    const Resolved resolved = resolve(target);
    const fs::path folder = folderOf(resolved.path);
    if (resolved.exists && ::faccessat(AT_FDCWD, resolved.path.c_str(), W_OK, AT_EACCESS) != 0)
        failWithErrno();

    std::optional<TemporaryFile> temporary;
    try {
        temporary.emplace(folder);
    } catch (const FileWriteError& error) {
        if (resolved.exists && mayNotChange(error.code()))
            return rewriteInPlace(resolved, bytes);
        // A folder that is there but makes no files (/proc) is not a missing one.
        struct stat status = {};
        if (error.code() == ENOENT && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            throw FileWriteError(FailureKind::NoPermission, ENOENT);
        throw;
    }
    const int fd = temporary->descriptor().get();
    if (resolved.exists) {
        const struct stat& old = resolved.status;
        struct stat made = {};
        if (::fstat(fd, &made) != 0)
            failWithErrno();
        // The owner first: a change of owner clears the set-id bits that the mode then restores.
        const bool sameOwner = made.st_uid == old.st_uid && made.st_gid == old.st_gid;
        if (!sameOwner && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
            if (!mayNotChange(errno))
                failWithErrno();
            temporary.reset();
            return rewriteInPlace(resolved, bytes);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            failWithErrno();
    } else if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) { // whatever the umask, a new file is private
        failWithErrno();
    }
    writeAll(fd, bytes);
    syncAndClose(temporary->descriptor());
    if (::rename(temporary->path().c_str(), resolved.path.c_str()) != 0) {
        // A folder with the sticky bit lets in new files but not the replacing of another's.
        if (resolved.exists && mayNotChange(errno)) {
            temporary.reset();
            return rewriteInPlace(resolved, bytes);
        }
        failWithErrno();
    }
    temporary->keep();
    syncFolder(folder);
}

} // namespace tamberly
