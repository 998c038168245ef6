// The Linux file writer's parts: checked calls, their errors in the user's terms, carried attributes.

#include "files_posix.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace tamberly::posix {

namespace {

constexpr char AccessListName[] = "system.posix_acl_access";

std::vector<char> attributeNames(int fd)
{
    for (;;) {
        const ssize_t size = retried([&] { return ::flistxattr(fd, nullptr, 0); });
        if (size < 0 && errno == ENOTSUP) // a file system without attributes
            return {};
        if (size < 0)
            failWithErrno();
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = retried([&] { return ::flistxattr(fd, names.data(), names.size()); });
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
        const ssize_t size = retried([&] { return ::fgetxattr(fd, name, nullptr, 0); });
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = retried([&] { return ::fgetxattr(fd, name, value.data(), value.size()); });
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

} // namespace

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
    case ELOOP:
        return FailureKind::LinkLoop;
    case EMFILE:
    case ENFILE:
        return FailureKind::TooManyOpenFiles;
    case ESTALE:
        return FailureKind::StaleFile;
    case ENOMEM:
        return FailureKind::OutOfMemory;
    case ETXTBSY:
    case EBUSY:
        return FailureKind::FileBusy;
    case ETIMEDOUT:
    case ENOTCONN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return FailureKind::NetworkDown;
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

[[noreturn]] void refuse(FailureKind kind)
{
    throw FileWriteError(kind, 0);
}

int inodeFlags(int folder, const char* name)
{
    const Descriptor fd(retried([&] {
        return ::openat(folder, name ? name : ".", O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    }));
    int flags = 0;
    if (fd.get() < 0 || retried([&] { return ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags); }) != 0)
        return 0;
    return flags;
}

[[noreturn]] void failIn(int folder, int code, const char* name)
{
    if (code == EPERM && name && (inodeFlags(folder, name) & (FS_IMMUTABLE_FL | FS_APPEND_FL)))
        throw FileWriteError(FailureKind::ReadOnlyFile, code);
    if (code == EPERM && (inodeFlags(folder) & (FS_IMMUTABLE_FL | FS_APPEND_FL)))
        throw FileWriteError(FailureKind::AppendOnlyFolder, code);
    fail(code);
}

[[noreturn]] void failUnchecked(int code)
{
    FileWriteError error(kindOf(code), code);
    error.setStanding(Standing::WrittenUnchecked);
    throw error;
}

bool mayNotChange(int code)
{
    return code == EPERM || code == EACCES;
}

void Descriptor::close()
{
    const int fd = std::exchange(m_fd, -1);
    // On Linux the descriptor is gone even when close is interrupted, and the data was synced before.
    if (::close(fd) != 0 && errno != EINTR)
        failWithErrno();
}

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
    if (retried([&] { return ::fsync(fd); }) != 0)
        failWithErrno();
}

void checkFileSizeLimit(std::size_t size)
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        fail(EFBIG);
}

bool othersMayName(int folder)
{
    const uid_t self = ::geteuid();
    struct stat status = {};
    if (statOf(folder, &status) != 0)
        failWithErrno();
    // With an access list the group bits are its mask, so a named entry that may write shows here.
    return (status.st_uid != self && status.st_uid != 0) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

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
        if (retried([&] {
                return ::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(),
                                   0);
            }) != 0)
            return false;
    }
    if (!hasAccessList && retried([&] { return ::fremovexattr(fd, AccessListName); }) != 0 &&
        errno != ENODATA && errno != ENOTSUP)
        return false;
    return true;
}

} // namespace tamberly::posix
