// The file writer seam on Linux.

#include "system_file_writer.h"

#include "files_posix.h"

#include <cerrno>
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
    fs::path folderPath; // as the user chose it, to name a file left in it
    std::string name;
    std::optional<struct stat> status; // empty: nothing has that name yet
};

// Links are followed by hand, each only when it and its folder are this user's or root's: a link
// another user made could lead the password anywhere, and the kernel's own guard against that holds
// only in sticky folders, and only where it is switched on. The folder the save dialog shows is
// written into only while the path still leads to it.
Place locate(const fs::path& target, const SystemFolderLister* shown)
{
    Walk walk;
    const fs::path parent = target.parent_path();
    const fs::path folder = parent.empty() ? fs::path(".") : parent;
    Place place{walk.folder(folder.native()), folder, target.filename().native(), std::nullopt};
    if (shown) {
        const int held = shown->shownFolder(folder.native());
        struct stat listed = {};
        struct stat reached = {};
        if (held >= 0 && (::fstat(held, &listed) != 0 || ::fstat(place.folder.get(), &reached) != 0 ||
                          !sameFile(listed, reached)))
            refuse(FailureKind::FolderReplaced);
    }
    for (;;) {
        if (place.name.empty()) // a path that ends in a separator names a folder
            refuse(FailureKind::NotRegularFile);
        // The name is opened once, as itself: what is checked is what is read, whatever takes the
        // name meanwhile.
        const Descriptor last(
            ::openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (last.get() < 0) {
            if (errno == ENOENT)
                return place;
            failWithErrno();
        }
        struct stat status = {};
        if (::fstat(last.get(), &status) != 0)
            failWithErrno();
        if (S_ISLNK(status.st_mode)) {
            if (!mayFollow(place.folder.get(), status))
                refuse(FailureKind::ForeignLink);
            // A link leads on from the folder that holds it, already held: no path is walked again,
            // so the folder checked against the list is the one a link in it starts from.
            const fs::path text = walk.follow(last.get());
            if (const fs::path onward = text.parent_path(); !onward.empty()) {
                place.folder = walk.folder(onward.native(), place.folder.get(), place.folderPath.native());
                place.folderPath /= onward;
            }
            place.name = text.filename().native();
            continue;
        }
        // A FIFO, device or socket is never opened: opening a FIFO alone would wait for a reader.
        if (!S_ISREG(status.st_mode))
            refuse(FailureKind::NotRegularFile);
        place.status = status;
        return place;
    }
}

// The name the folder gives a file: it must be the very file written, or the save did not happen.
void checkPlaced(const Place& place, int fd)
{
    struct stat written = {};
    struct stat named = {};
    if (::fstat(fd, &written) != 0)
        failWithErrno();
    if (::fstatat(place.folder.get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(named, written)) {
        // Wherever the file written went, nothing of the password stays in it.
        wipe(fd);
        refuse(FailureKind::SavedFileReplaced);
    }
}

// A rename or link that fails for want of its source: the folder is held open, so it is the temporary
// file, checked as the writer's own a moment ago, that was moved away.
[[noreturn]] void failRenaming()
{
    if (errno == ENOENT)
        refuse(FailureKind::TemporaryFileReplaced);
    failWithErrno();
}

// A failure with the temporary file still there: it is emptied, and the error names it when its name
// cannot be removed.
[[noreturn]] void failLeaving(TemporaryFile& temporary, const Place& place, FileWriteError& error)
{
    if (const std::optional<std::string> left = temporary.discard())
        error.setEmptiedFileLeftAt((place.folderPath / *left).native());
    throw;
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

// Writes the bytes as a new file and gives it the target's name, for a name nothing has yet. A name
// that appears meanwhile is not replaced: it was nothing when the save began.
void createNew(const Place& place, std::span<const unsigned char> bytes)
{
    TemporaryFile temporary = temporaryIn(place.folder.get());
    const int fd = temporary.descriptor().get();
    const int folder = place.folder.get();
    try {
        writeAll(fd, bytes);
        // Whatever the umask, a new file is private.
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
            failWithErrno();
        sync(fd);
        temporary.checkOwn();
        if (::renameat2(folder, temporary.name().c_str(), folder, place.name.c_str(), RENAME_NOREPLACE) ==
            0) {
            temporary.keep();
        } else {
            if (errno == EEXIST)
                refuse(FailureKind::NameTaken);
            // A file system that cannot refuse to replace: a hard link refuses just as well.
            if (errno != EINVAL && errno != ENOSYS)
                failRenaming();
            if (::linkat(folder, temporary.name().c_str(), folder, place.name.c_str(), 0) != 0) {
                if (errno == EEXIST)
                    refuse(FailureKind::NameTaken);
                failRenaming();
            }
            temporary.dropName();
        }
    } catch (FileWriteError& error) {
        failLeaving(temporary, place, error);
    }
    checkPlaced(place, fd);
    syncFolderIfPossible(folder);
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

// How the new bytes got in, when they did not by a rename: in place, and maybe beside an emptied
// temporary file that could not be removed.
struct InPlaceInstead
{
    std::optional<std::string> emptiedFileLeft;
};

// A new file with the old one's owner, group, mode and attributes takes its name. The new file is
// private until it is whole; only then does it take the old file's access. Nothing when it did.
std::optional<InPlaceInstead> replaceByRename(const Place& place, const struct stat& old,
                                              const std::optional<std::vector<Attribute>>& attributes,
                                              std::span<const unsigned char> bytes)
{
    if (!attributes)
        return InPlaceInstead{};
    const int folder = place.folder.get();
    std::optional<TemporaryFile> temporary;
    try {
        temporary.emplace(folder);
    } catch (const FileWriteError& error) {
        if (mayNotChange(error.code())) // a folder that takes no new file
            return InPlaceInstead{};
        throw;
    }
    const int fd = temporary->descriptor().get();
    const auto inPlace = [&] { return InPlaceInstead{temporary->discard()}; };
    try {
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
            return inPlace();
        }
        // The access list before the mode: an entry the new file took from its folder's default,
        // harmless under 0600, would let its user read the password the moment the mode widened.
        if (!carryAttributes(fd, *attributes))
            return inPlace();
        // Another name for it would be another user's way in once the mode widens.
        temporary->checkOwn();
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            failWithErrno();
        sync(fd);
        temporary->checkOwn();

        if (::renameat(folder, temporary->name().c_str(), folder, place.name.c_str()) != 0) {
            if (mayNotChange(errno))
                return inPlace();
            failRenaming();
        }
    } catch (FileWriteError& error) {
        failLeaving(*temporary, place, error);
    }
    temporary->keep();
    checkPlaced(place, fd);
    syncFolderIfPossible(folder);
    return std::nullopt;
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

    const std::optional<InPlaceInstead> instead =
        replaceByRename(place, old, carriedAttributes(file.get()), bytes);
    if (!instead)
        return;
    const auto leftAt = [&] { return (place.folderPath / *instead->emptiedFileLeft).native(); };
    try {
        // Rewritten in place, the file keeps whatever access it had; that is only for the user's own,
        // and only under its one name.
        if (old.st_uid != self)
            refuse(FailureKind::AccessNotKept);
        if (::fstat(file.get(), &old) != 0)
            failWithErrno();
        if (old.st_nlink > 1)
            refuse(FailureKind::HardLinked);
        rewriteInPlace(file.get(), bytes);
        file.close();
    } catch (FileWriteError& error) {
        if (instead->emptiedFileLeft)
            error.setEmptiedFileLeftAt(leftAt());
        throw;
    }
    if (instead->emptiedFileLeft)
        throw EmptiedFileLeft(leftAt());
}

} // namespace

WriteOutcome SystemFileWriter::replaceFile(const NativePath& target, std::span<const unsigned char> bytes)
{
    checkFileSizeLimit(bytes.size());
    const Place place = locate(fs::path(target), m_shown);
    if (place.status)
        replaceExisting(place, bytes);
    else
        createNew(place, bytes);
    return {};
}

} // namespace tamberly
