// The Linux writer's replacing of a file: a whole new file exchanged for the old one, or the old one
// rewritten in place where nothing else keeps what it had.

#include "file_writer_posix.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tamberly::posix {

namespace {

// Through the system call itself, for a C library that does not know the exchange.
int exchange(int folder, const std::string& one, const std::string& other)
{
    return retried([&] {
        return static_cast<int>(
            ::syscall(SYS_renameat2, folder, one.c_str(), folder, other.c_str(), RENAME_EXCHANGE));
    });
}

// The old file keeps its inode, so its mode, owner, group, access list and links stay. It is emptied
// before it is written, so that a kill leaves the old content, none or the new, never a mix; the new
// length is reserved first, so a full disk fails with the old content untouched.
void rewriteInPlace(Descriptor& file, std::span<const unsigned char> bytes)
{
    const int fd = file.get();
    // Space is reserved without changing the length, so the file never holds zeros after the old or
    // the new bytes. Where the file system cannot reserve space the write goes ahead unreserved.
    const auto reserve = [&] {
        if (bytes.empty() || retried([&] {
                                 return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0,
                                                    static_cast<off_t>(bytes.size()));
                             }) == 0)
            return 0;
        return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL || errno == EBADF ? 0 : errno;
    };
    if (const int reserved = reserve(); reserved != 0)
        fail(reserved);
    if (retried([&] { return ::ftruncate(fd, 0); }) != 0)
        failWithErrno();
    try {
        if (const int reserved = reserve(); reserved != 0)
            fail(reserved);
        if (retried([&] { return ::lseek(fd, 0, SEEK_SET); }) != 0)
            failWithErrno();
        writeAll(fd, bytes);
        sync(fd);
        file.close();
    } catch (FileWriteError& error) {
        error.setStanding(Standing::OldContentGone);
        throw;
    }
}

// The old file, opened to read its attributes and, where it must be, to be rewritten in place.
Descriptor openOld(const Place& place)
{
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const auto open = [&](int access) {
        return Descriptor(
            retried([&] { return ::openat(place.folder.get(), place.name.c_str(), access | flags); }));
    };
    // Read access too where there is one: without native support the reservation reads each block.
    Descriptor file = open(O_RDWR);
    if (file.get() < 0 && errno == EACCES)
        file = open(O_WRONLY);
    if (file.get() < 0)
        failIn(place.folder.get(), errno, place.name.c_str());
    return file;
}

// Why the new bytes go in place instead of by a rename, and a temporary file that could not be
// removed.
struct InPlaceInstead
{
    FailureKind refusal = FailureKind::AccessNotKept; // told where in place is not for this file
    std::optional<LeftFile> left = std::nullopt;
};

// Whether the folder refused a change as not this user's or as marked append-only.
std::optional<InPlaceInstead> refusedChange(int folder, int code, std::optional<LeftFile> left = std::nullopt)
{
    if (!mayNotChange(code))
        return std::nullopt;
    const bool appendOnly = code == EPERM && (inodeFlags(folder) & FS_APPEND_FL);
    return InPlaceInstead{appendOnly ? FailureKind::AppendOnlyFolder : FailureKind::AccessNotKept, left};
}

// Puts the new file in the old one's place by an exchange, so a name planted meanwhile is never
// overwritten; where the file system has no exchange, by a rename just after the name is looked at.
// False, with errno set, when the system refused; the new file is in place when it returns true.
bool putInPlace(TemporaryFile& temporary, const Place& place, const struct stat& old, bool& exchanged)
{
    const int folder = place.folder.get();
    exchanged = exchange(folder, temporary.name(), place.name) == 0;
    if (exchanged) {
        temporary.keep();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat now = {};
    if (statAt(folder, place.name.c_str(), &now) != 0 || !sameFile(now, old))
        refuse(FailureKind::NameTaken);
    if (retried([&] { return ::renameat(folder, temporary.name().c_str(), folder, place.name.c_str()); }) !=
        0)
        return false;
    temporary.keep();
    return true;
}

// What came out of the exchange must be the old file opened at the start; a file planted under the
// name meanwhile goes back, and the new one with it.
void checkExchanged(TemporaryFile& temporary, const Place& place, const struct stat& old)
{
    const int folder = place.folder.get();
    struct stat out = {};
    if (statAt(folder, temporary.name().c_str(), &out) != 0) {
        // The new file is in place; what came out, the old file unless one was planted, is named.
        FileWriteError error(kindOf(errno), errno, (place.folderPath / temporary.name()).native());
        error.setStanding(Standing::WrittenUnchecked);
        throw error;
    }
    if (sameFile(out, old))
        return;
    if (exchange(folder, temporary.name(), place.name) != 0)
        failUnchecked(errno);
    temporary.unkeep();
    refuse(FailureKind::NameTaken);
}

// A new file with the old one's owner, group, mode and attributes takes its name. The new file is
// private until it is whole; only then does it take the old file's access, and another user's file
// goes to that user only once it is in place and checked. Nothing when it did.
std::optional<InPlaceInstead> replaceByRename(const Place& place, const struct stat& old,
                                              const std::optional<std::vector<Attribute>>& attributes,
                                              std::span<const unsigned char> bytes, WriteOutcome& outcome)
{
    if (!attributes)
        return InPlaceInstead{};
    const int folder = place.folder.get();
    // A folder that keeps every name it was given would keep the temporary one too.
    if (inodeFlags(folder) & FS_APPEND_FL)
        return InPlaceInstead{FailureKind::AppendOnlyFolder};
    std::optional<TemporaryFile> temporary;
    try {
        temporary.emplace(folder);
    } catch (const FileWriteError& error) {
        if (auto instead = refusedChange(folder, error.code())) // a folder that takes no new file
            return instead;
        throw;
    }
    const int fd = temporary->fd();
    const bool foreign = old.st_uid != ::geteuid(); // root, replacing another user's file
    const mode_t mode = old.st_mode & 07777;
    bool exchanged = false;
    struct stat made = {};
    try {
        writeAll(fd, bytes);
        if (statOf(fd, &made) != 0)
            failWithErrno();
        // Made private, a file that is not is on a disk that keeps no permissions.
        outcome.readableByAll = readableByAll(fd, S_IRUSR | S_IWUSR, ::geteuid());
        // The user's own file: its group first, as a change of group clears the set-id bits that
        // the mode then restores.
        if (!foreign && made.st_gid != old.st_gid &&
            retried([&] { return ::fchown(fd, old.st_uid, old.st_gid); }) != 0) {
            if (!mayNotChange(errno))
                failWithErrno();
            return InPlaceInstead{FailureKind::AccessNotKept, temporary->discard()};
        }
        // The access list before the mode: an entry the new file took from its folder's default,
        // harmless under 0600, would let its user read the password the moment the mode widened.
        if (!carryAttributes(fd, *attributes))
            return InPlaceInstead{FailureKind::AccessNotKept, temporary->discard()};
        if (!foreign && retried([&] { return ::fchmod(fd, mode); }) != 0)
            failWithErrno();
        sync(fd);
        // The temporary name lives only for the exchange.
        if (!temporary->named())
            temporary->giveName();
        // Another name for it would be another user's way in once the mode widens.
        temporary->checkOwn();
        if (!putInPlace(*temporary, place, old, exchanged)) {
            const int code = errno;
            if (mayNotChange(code))
                return refusedChange(folder, code, temporary->discard());
            errno = code;
            failRenaming(folder, place.name);
        }
        if (exchanged)
            checkExchanged(*temporary, place, old);
    } catch (FileWriteError& error) {
        failLeaving(*temporary, place, error);
    }
    // The old file came out under the temporary name: it goes, or it is told to be there.
    const std::string oldName = temporary->name();
    const bool oldLeft = exchanged && retried([&] { return ::unlinkat(folder, oldName.c_str(), 0); }) != 0;
    checkPlaced(place, made, fd);
    if (foreign) {
        if (retried([&] { return ::fchown(fd, old.st_uid, old.st_gid); }) != 0 ||
            retried([&] { return ::fchmod(fd, mode); }) != 0)
            failUnchecked(errno);
        if (retried([&] { return ::fsync(fd); }) != 0)
            failUnchecked(errno);
    }
    syncFolder(folder, fd);
    if (oldLeft)
        throw OldFileLeft((place.folderPath / oldName).native(), outcome);
    return std::nullopt;
}

} // namespace

WriteOutcome replaceExisting(const Place& place, std::span<const unsigned char> bytes)
{
    const uid_t self = ::geteuid();
    // Only root can give a new file another user's ownership; anyone else writing into that user's
    // file would hand them the password.
    if (place.status->st_uid != self && self != 0)
        refuse(FailureKind::ForeignFile);
    Descriptor file = openOld(place);
    struct stat old = {};
    if (statOf(file.get(), &old) != 0)
        failWithErrno();
    // Another file may have been put there since it was looked at: a regular one is a name another
    // took meanwhile, not a folder or a device.
    if (!S_ISREG(old.st_mode))
        refuse(FailureKind::NotRegularFile);
    if (!sameFile(old, *place.status))
        refuse(FailureKind::NameTaken);
    if (old.st_uid != self && self != 0)
        refuse(FailureKind::ForeignFile);
    // Another name of the file may be one another user gave it, to read through it what is saved
    // here; where nobody else can make a name, the rename leaves the other names the old content.
    if (old.st_nlink > 1 && othersMayName(place.folder.get()))
        refuse(FailureKind::HardLinked);

    WriteOutcome outcome;
    const std::optional<InPlaceInstead> instead =
        replaceByRename(place, old, carriedAttributes(file.get()), bytes, outcome);
    if (!instead)
        return outcome;
    const auto leftAt = [&] { return (place.folderPath / instead->left->name).native(); };
    try {
        // Rewritten in place, the file keeps whatever access it had; that is only for the user's own,
        // and only under its one name.
        if (old.st_uid != self)
            refuse(instead->refusal);
        if (statOf(file.get(), &old) != 0)
            failWithErrno();
        if (old.st_nlink > 1)
            refuse(FailureKind::HardLinked);
        rewriteInPlace(file, bytes);
    } catch (FileWriteError& error) {
        if (instead->left && instead->left->wiped)
            error.setEmptiedFileLeftAt(leftAt());
        else if (instead->left)
            error.setUnwipedFileLeftAt(leftAt());
        throw;
    }
    if (instead->left)
        throw EmptiedFileLeft(leftAt(), instead->left->wiped, outcome);
    return outcome;
}

} // namespace tamberly::posix
