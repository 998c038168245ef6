// The file writer seam on Linux.

#include "system_file_writer.h"

#include "files_posix.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamberly {

namespace {

using namespace posix;
namespace fs = std::filesystem;

// Where the target leads: a folder, held open so that no name in its path can be changed under the
// write, a name in it and what that name is now.
struct Place
{
    Descriptor folder;
    std::string name;
    std::optional<struct stat> status; // empty: nothing has that name yet
};

// Links are followed by hand, each only when its owner is this user or root: a link another user
// made could lead the password anywhere, and the kernel's own guard against that holds only in
// sticky folders, and only where it is switched on.
Place locate(const fs::path& target)
{
    constexpr int maxLinks = 40; // the kernel's own limit
    const uid_t self = ::geteuid();
    fs::path path = target;
    for (int links = 0;; ++links) {
        const fs::path parent = path.parent_path();
        const fs::path folder = parent.empty() ? fs::path(".") : parent;
        Place place{Descriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
                    path.filename().native(), std::nullopt};
        if (place.folder.get() < 0)
            failWithErrno();
        if (place.name.empty()) // a path that ends in a separator names a folder
            refuse(FailureKind::NotRegularFile);
        struct stat status = {};
        if (::fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return place;
            failWithErrno();
        }
        if (S_ISLNK(status.st_mode)) {
            if (status.st_uid != self && status.st_uid != 0)
                refuse(FailureKind::ForeignLink);
            if (links == maxLinks)
                fail(ELOOP);
            std::string link(PATH_MAX, '\0');
            const ssize_t length =
                ::readlinkat(place.folder.get(), place.name.c_str(), link.data(), link.size());
            if (length < 0)
                failWithErrno();
            if (static_cast<std::size_t>(length) == link.size())
                fail(ENAMETOOLONG);
            link.resize(static_cast<std::size_t>(length));
            path = folder / fs::path(link);
            continue;
        }
        // A FIFO, device or socket is never opened: opening a FIFO alone would wait for a reader.
        if (!S_ISREG(status.st_mode))
            refuse(FailureKind::NotRegularFile);
        place.status = status;
        return place;
    }
}

// The old file keeps its inode, so its mode, owner, group, access list and links stay. The new length
// is reserved before the first byte changes, so a full disk fails here with the old content untouched.
void rewriteInPlace(int fd, std::span<const unsigned char> bytes)
{
    if (!bytes.empty()) {
        const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        // Where the file system cannot reserve space (and a write-only file cannot be probed block by
        // block) the write goes ahead unreserved.
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL && reserved != EBADF)
            fail(reserved);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0)
        failWithErrno();
    writeAll(fd, bytes);
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        failWithErrno();
    sync(fd);
}

// Writes the bytes as a new file and gives it the target's name, for a name nothing has yet. False
// when something took the name meanwhile.
bool createNew(const Place& place, std::span<const unsigned char> bytes)
{
    TemporaryFile temporary = temporaryIn(place.folder.get());
    const int fd = temporary.descriptor().get();
    writeAll(fd, bytes);
    // Whatever the umask, a new file is private.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        failWithErrno();
    sync(fd);
    temporary.descriptor().close();
    const int folder = place.folder.get();
    if (::renameat2(folder, temporary.name().c_str(), folder, place.name.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        // A file system that cannot refuse to replace: a hard link refuses just as well.
        if (errno != EINVAL && errno != ENOSYS)
            failWithErrno();
        if (::linkat(folder, temporary.name().c_str(), folder, place.name.c_str(), 0) != 0) {
            if (errno == EEXIST)
                return false;
            failWithErrno();
        }
    } else {
        temporary.keep();
    }
    syncFolderIfPossible(folder);
    return true;
}

// The old file, opened to read its attributes and, where it must be, to be rewritten in place.
Descriptor openOld(const Place& place)
{
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Read access too where there is one: without native support the reservation reads each block.
    Descriptor file(::openat(place.folder.get(), place.name.c_str(), O_RDWR | flags));
    if (file.get() < 0 && errno == EACCES)
        file = Descriptor(::openat(place.folder.get(), place.name.c_str(), O_WRONLY | flags));
    if (file.get() < 0)
        failWithErrno();
    return file;
}

enum class Replaced { Done, InPlaceInstead };

// A new file with the old one's owner, group, mode and attributes takes its name. The new file is
// private until it is whole; only then does it take the old file's access.
Replaced replaceByRename(const Place& place, const struct stat& old,
                         const std::optional<std::vector<Attribute>>& attributes,
                         std::span<const unsigned char> bytes)
{
    if (!attributes)
        return Replaced::InPlaceInstead;
    const int folder = place.folder.get();
    std::optional<TemporaryFile> temporary;
    try {
        temporary.emplace(folder);
    } catch (const FileWriteError& error) {
        if (mayNotChange(error.code())) // a folder that takes no new file
            return Replaced::InPlaceInstead;
        throw;
    }
    const int fd = temporary->descriptor().get();
    writeAll(fd, bytes);
    sync(fd);

    struct stat made = {};
    if (::fstat(fd, &made) != 0)
        failWithErrno();
    // The owner first: a change of owner clears the set-id bits that the mode then restores.
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (!mayNotChange(errno))
            failWithErrno();
        return Replaced::InPlaceInstead;
    }
    // The access list before the mode: an entry the new file took from its folder's default, harmless
    // under 0600, would let its user read the password the moment the mode widened.
    if (!carryAttributes(fd, *attributes))
        return Replaced::InPlaceInstead;
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        failWithErrno();
    sync(fd);
    temporary->descriptor().close();

    if (::renameat(folder, temporary->name().c_str(), folder, place.name.c_str()) != 0) {
        if (mayNotChange(errno))
            return Replaced::InPlaceInstead;
        failWithErrno();
    }
    temporary->keep();
    syncFolderIfPossible(folder);
    return Replaced::Done;
}

void replaceExisting(const Place& place, std::span<const unsigned char> bytes)
{
    const uid_t self = ::geteuid();
    // Only root can give a new file another user's ownership; anyone else writing into that user's
    // file would hand them the password.
    if (place.status->st_uid != self && self != 0)
        refuse(FailureKind::ForeignFile);
    Descriptor file = openOld(place);
    struct stat old = {};
    if (::fstat(file.get(), &old) != 0)
        failWithErrno();
    // Another file may have been put there since it was looked at.
    if (!S_ISREG(old.st_mode) || old.st_dev != place.status->st_dev || old.st_ino != place.status->st_ino)
        refuse(FailureKind::NotRegularFile);
    if (old.st_uid != self && self != 0)
        refuse(FailureKind::ForeignFile);

    if (replaceByRename(place, old, carriedAttributes(file.get()), bytes) == Replaced::Done)
        return;
    // Rewritten in place, the file keeps whatever access it had; that is only for the user's own.
    if (old.st_uid != self)
        refuse(FailureKind::AccessNotKept);
    rewriteInPlace(file.get(), bytes);
    file.close();
}

} // namespace

void SystemFileWriter::replaceFile(const NativePath& target, std::span<const unsigned char> bytes)
{
    checkFileSizeLimit(bytes.size());
    // A name that something takes between the look and the rename is looked at again.
    for (int attempt = 0;; ++attempt) {
        const Place place = locate(fs::path(target));
        if (place.status)
            return replaceExisting(place, bytes);
        if (createNew(place, bytes))
            return;
        if (attempt == 2)
            fail(EEXIST);
    }
}

} // namespace tamberly
