// The Linux file writer's parts: checked calls, the private temporary file, carried attributes.

#include "files_posix.h"

#include <cerrno>
#include <cstdint>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace tamberly::posix {

namespace {

// Makes the system calls behind a save on Linux and turns their failures into a FileWriteError
// whose kind comes from errno. A save creates a TemporaryFile in a folder held open, fills it with
// writeAll and sync, and calls checkOwn before the file gets its final name. Unless m_kept is set
// by then, discard empties the file and removes its name, at the latest in the destructor. For an
// old file, carriedAttributes collects what carryAttributes later sets on the new one.
constexpr char AccessListName[] = "system.posix_acl_access";

FailureKind kindOf(int code)
{
    switch (code) {
    case ENOSPC:
        return FailureKind::NoSpace;
    case EFBIG:
        return FailureKind::FileTooLarge;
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

// The names come back to back, each ended by a zero byte. The list is measured, then read; if it
// grew in between, both steps run again.
std::vector<char> attributeNames(int fd)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0 && errno == ENOTSUP) // a file system without attributes
            return {};
        if (size < 0)
            failWithErrno();
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) // ERANGE: an attribute came meanwhile
            failWithErrno();
    }
}

std::optional<std::string> attributeValue(int fd, const char* name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

} // namespace

[[noreturn]] void fail(int code)
{
    throw FileWriteError(kindOf(code), code);
}

[[noreturn]] void failWithErrno()
{
    fail(errno);
}

// Code 0 marks a refusal by the program's own checks, so mayNotChange does not take it for a
// system error.
[[noreturn]] void refuse(FailureKind kind)
{
    throw FileWriteError(kind, 0);
}

bool mayNotChange(int code)
{
    return code == EPERM || code == EACCES;
}

void Descriptor::close()
{
    // The number is given up before the call, so a close that fails and throws leaves none behind
    // to be closed twice.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        failWithErrno();
}

// A write may take only part: of 10 bytes with 6 written, the last 4 go in the next round.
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

void sync(int fd)
{
    if (::fsync(fd) != 0)
        failWithErrno();
}

// Runs before any file is touched. With a limit of 1024, 1024 bytes pass and 1025 are refused; if
// the limit cannot be read, the write itself decides.
void checkFileSizeLimit(std::size_t size)
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        fail(EFBIG);
}

TemporaryFile::TemporaryFile(int folder) : m_folder(folder)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
        m_name = ".tamberly-" + std::to_string(tag) + ".tmp";
        // O_EXCL refuses a name that exists already, even as a link, so the file is new and this
        // user's; only such a clash is worth another name.
        Descriptor fd(::openat(folder, m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                               S_IRUSR | S_IWUSR));
        if (fd.get() >= 0) {
            m_fd = std::move(fd);
            return;
        }
        if (errno != EEXIST)
            failWithErrno();
    }
    fail(EEXIST);
}

TemporaryFile::~TemporaryFile()
{
    discard();
}

void TemporaryFile::checkOwn() const
{
    struct stat written = {};
    struct stat named = {};
    if (::fstat(m_fd.get(), &written) != 0)
        failWithErrno();
    if (::fstatat(m_folder, m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            refuse(FailureKind::TemporaryFileReplaced);
        failWithErrno();
    }
    // A second link would let someone reach the bytes under another name, so it counts as a
    // replacement too.
    if (!sameFile(named, written) || written.st_nlink != 1)
        refuse(FailureKind::TemporaryFileReplaced);
}

// Returns the name only when the emptied file could not be removed. Setting m_kept first makes a
// second call, such as the destructor's, do nothing.
std::optional<std::string> TemporaryFile::discard() noexcept
{
    if (m_kept || m_fd.get() < 0)
        return std::nullopt;
    m_kept = true;
    wipe(m_fd.get());
    struct stat written = {};
    struct stat named = {};
    // A name that another file took meanwhile is not this one's to remove.
    if (::fstat(m_fd.get(), &written) != 0 ||
        ::fstatat(m_folder, m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(named, written))
        return std::nullopt;
    if (::unlinkat(m_folder, m_name.c_str(), 0) != 0)
        return m_name;
    return std::nullopt;
}

// For a file already linked under its final name: both names share one content, so wiping here
// would empty the saved file.
void TemporaryFile::dropName() noexcept
{
    m_kept = true;
    ::unlinkat(m_folder, m_name.c_str(), 0);
}

// Zeros go over the content in blocks, 10000 bytes as 4096, 4096 and 1808, and are synced before
// the file is cut to nothing, since a cut made first could drop them unwritten. pwrite leaves the
// file offset alone.
void wipe(int fd) noexcept
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        return;
    static const unsigned char zeros[4096] = {};
    for (off_t at = 0; at < status.st_size;) {
        const std::size_t size = std::size_t(std::min<off_t>(status.st_size - at, off_t(sizeof zeros)));
        const ssize_t written = ::pwrite(fd, zeros, size, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        at += written;
    }
    ::fdatasync(fd);
    ::ftruncate(fd, 0);
    ::fsync(fd);
}

// A folder of this user's or root's with mode 0755 gives false, 0775 gives true. A sticky folder
// open to all gives true as well, since the sticky bit does not stop new names.
bool othersMayName(int folder)
{
    const uid_t self = ::geteuid();
    struct stat status = {};
    if (::fstat(folder, &status) != 0)
        failWithErrno();
    // With an access list the group bits are its mask, so a named entry that may write shows here.
    return (status.st_uid != self && status.st_uid != 0) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

TemporaryFile temporaryIn(int folder)
{
    try {
        return TemporaryFile(folder);
    } catch (const FileWriteError& error) {
        struct stat status = {};
        // ENOENT would be told as a missing folder, but this one is held open, so the kind becomes
        // NoPermission and the code stays.
        if (error.code() == ENOENT && ::fstat(folder, &status) == 0 && S_ISDIR(status.st_mode))
            throw FileWriteError(FailureKind::NoPermission, ENOENT);
        throw;
    }
}

void syncFolderIfPossible(int folder) noexcept
{
    // Opened anew for reading, because a descriptor that only marks a path cannot be synced.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// An empty list means there is nothing to carry; no list means something cannot be carried, and
// the caller then rewrites the old file in place.
std::optional<std::vector<Attribute>> carriedAttributes(int fd)
{
    std::vector<Attribute> attributes;
    const std::vector<char> names = attributeNames(fd);
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        const bool carried =
            name == AccessListName || name.starts_with("user.") || name.starts_with("security.");
        if (!carried)
            return std::nullopt;
        std::optional<std::string> value = attributeValue(fd, name.c_str());
        if (!value)
            return std::nullopt;
        attributes.push_back({name, std::move(*value)});
    }
    return attributes;
}

bool carryAttributes(int fd, const std::vector<Attribute>& attributes)
{
    bool hasAccessList = false;
    for (const Attribute& attribute : attributes) {
        hasAccessList = hasAccessList || attribute.name == AccessListName;
        if (attributeValue(fd, attribute.name.c_str()) == attribute.value)
            continue; // the system gave it already (a security label)
        if (::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(), 0) != 0)
            return false;
    }
    // The new file may have taken an access list from its folder that the old one lacked. Having
    // none to remove is no failure.
    if (!hasAccessList && ::fremovexattr(fd, AccessListName) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return true;
}

} // namespace tamberly::posix
