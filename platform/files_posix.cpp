// The Linux file writer's parts: checked calls and their errors in the user's terms.

#include "files_posix.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace tamberly::posix {

// Codes with no case of their own become Other; fail() throws the raw code beside the kind, so the
// exact cause survives the grouping.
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

// Call it straight after the failed call, since another call in between may overwrite errno.
[[noreturn]] void failWithErrno()
{
    fail(errno);
}

// Code 0, because the refusal is the writer's own decision and no system call failed.
[[noreturn]] void refuse(FailureKind kind)
{
    throw FileWriteError(kind, 0);
}

// Without a name it opens "." relative to the folder, so the folder itself is asked. O_NONBLOCK
// keeps a FIFO under that name from blocking the open, and O_NOFOLLOW makes a link fail, which
// gives 0.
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

// The name's own flags are looked at before the folder's. Unreadable flags come back as 0, so an
// EPERM then falls through to fail() and is told as NoPermission.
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

// The member is set to -1 before the call, so even when this throws the destructor does not close
// a number that may since belong to another file. Call it only while a descriptor is held:
// close(-1) fails with EBADF.
void Descriptor::close()
{
    const int fd = std::exchange(m_fd, -1);
    // On Linux the descriptor is gone even when close is interrupted, and the data was synced before.
    if (::close(fd) != 0 && errno != EINTR)
        failWithErrno();
}

// A write may take only part: if 4 of 10 bytes go, the span shrinks to the last 6 and the loop
// goes on.
void writeAll(int fd, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWithErrno();
        }
        // A zero result sets no errno and would repeat forever, so it is reported as EIO.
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

// A size equal to the limit passes. Writing beyond it would raise SIGXFSZ, which by default ends
// the process.
void checkFileSizeLimit(std::size_t size)
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        fail(EFBIG);
}

// The sticky bit changes nothing here: a root-owned folder with mode 1777 gives true, one with
// 0755 false.
bool othersMayName(int folder)
{
    const uid_t self = ::geteuid();
    struct stat status = {};
    if (statOf(folder, &status) != 0)
        failWithErrno();
    // With an access list the group bits are its mask, so a named entry that may write shows here.
    return (status.st_uid != self && status.st_uid != 0) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace tamberly::posix
