// The file writer seam on Linux.

#include "system_file_writer.h"

#include "file_writer_posix.h"

#include <cerrno>
#include <climits>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamberly {

namespace posix {

namespace {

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
        // A look that fails says nothing of the folder: it is told as the failure it is.
        if (held >= 0 && (statOf(held, &listed) != 0 || statOf(place.folder.get(), &reached) != 0))
            failWithErrno();
        if (held >= 0 && !sameFile(listed, reached))
            refuse(FailureKind::FolderReplaced);
    }
    for (;;) {
        if (place.name.empty()) // a path that ends in a separator names a folder
            refuse(FailureKind::NotRegularFile);
        // The name is opened once, as itself: what is checked is what is read, whatever takes the
        // name meanwhile.
        const Descriptor last(retried([&] {
            return ::openat(place.folder.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        }));
        if (last.get() < 0) {
            if (errno == ENOENT)
                return place;
            failWithErrno();
        }
        struct stat status = {};
        if (statOf(last.get(), &status) != 0)
            failWithErrno();
        if (S_ISLNK(status.st_mode)) {
            if (const std::optional<FailureKind> refusal = followRefusal(place.folder.get(), status))
                refuse(*refusal);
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

} // namespace

void checkPlaced(const Place& place, const struct stat& written, int fd)
{
    struct stat named = {};
    const bool looked = statAt(place.folder.get(), place.name.c_str(), &named) == 0;
    if (!looked && errno != ENOENT)
        failUnchecked(errno);
    if (!looked || !sameFile(named, written)) {
        // Wherever the file written went, nothing of the password stays in it.
        wipe(fd);
        refuse(FailureKind::SavedFileReplaced);
    }
}

bool readableByAll(int fd, mode_t given, uid_t owner)
{
    struct stat made = {};
    if (statOf(fd, &made) != 0)
        failWithErrno();
    return (made.st_mode & (S_IRWXG | S_IRWXO) & ~given) != 0 || made.st_uid != owner;
}

[[noreturn]] void failRenaming(int folder, const std::string& name)
{
    if (errno == ENOENT)
        refuse(FailureKind::TemporaryFileReplaced);
    failIn(folder, errno, name.c_str());
}

[[noreturn]] void failLeaving(TemporaryFile& temporary, const Place& place, FileWriteError& error)
{
    if (const std::optional<LeftFile> left = temporary.discard()) {
        const NativePath path = (place.folderPath / left->name).native();
        if (left->wiped)
            error.setEmptiedFileLeftAt(path);
        else
            error.setUnwipedFileLeftAt(path);
    }
    throw;
}

namespace {

// Gives a temporary file that has a name from the start the target's name, never replacing one.
void nameNew(TemporaryFile& temporary, const Place& place)
{
    const int folder = place.folder.get();
    temporary.checkOwn();
    if (retried([&] {
            return ::renameat2(folder, temporary.name().c_str(), folder, place.name.c_str(),
                               RENAME_NOREPLACE);
        }) == 0)
        return temporary.keep();
    if (errno == EEXIST)
        refuse(FailureKind::NameTaken);
    // A file system that cannot refuse to replace: a hard link refuses just as well.
    if (errno != EINVAL && errno != ENOSYS)
        failRenaming(folder, place.name);
    if (retried([&] { return ::linkat(folder, temporary.name().c_str(), folder, place.name.c_str(), 0); }) !=
        0) {
        if (errno == EEXIST)
            refuse(FailureKind::NameTaken);
        failRenaming(folder, place.name);
    }
    temporary.dropName();
}

// Writes the bytes as a new file and gives it the target's name once it is whole and synced, for a
// name nothing has yet. A name that appears meanwhile is not replaced: it was nothing when the save
// began.
WriteOutcome createNew(const Place& place, std::span<const unsigned char> bytes)
{
    const int folder = place.folder.get();
    TemporaryFile temporary(folder);
    const int fd = temporary.fd();
    WriteOutcome outcome;
    struct stat made = {};
    try {
        writeAll(fd, bytes);
        // A folder's default access list gives a new file named entries; without them, whatever the
        // umask, the mode alone says it is private.
        if (!carryAttributes(fd, {}))
            failWithErrno();
        if (retried([&] { return ::fchmod(fd, S_IRUSR | S_IWUSR); }) != 0)
            failWithErrno();
        outcome.readableByAll = readableByAll(fd, S_IRUSR | S_IWUSR, ::geteuid());
        sync(fd);
        if (statOf(fd, &made) != 0)
            failWithErrno();
        if (!temporary.named()) {
            if (!temporary.linkAs(place.name))
                refuse(FailureKind::NameTaken);
            temporary.keep();
        } else {
            nameNew(temporary, place);
        }
    } catch (FileWriteError& error) {
        failLeaving(temporary, place, error);
    }
    checkPlaced(place, made, fd);
    syncFolder(folder, fd);
    return outcome;
}

// Whether the folder's path, walked anew, leads to the file saved.
bool leadsTo(const std::string& folder, const std::string& name, const struct stat& saved)
{
    try {
        const Descriptor reached = Walk().folder(folder);
        struct stat named = {};
        return statAt(reached.get(), name.c_str(), &named) == 0 && sameFile(named, saved);
    } catch (const FileWriteError&) {
        return false;
    }
}

// The message names a path that leads to the file when it is shown: a folder moved while the file
// was written is told, with where the kernel says the held folder is now, when that leads there.
void lookAgain(const Place& place, WriteOutcome& outcome)
{
    struct stat saved = {};
    if (statAt(place.folder.get(), place.name.c_str(), &saved) != 0 ||
        leadsTo(place.folderPath.native(), place.name, saved))
        return;
    outcome.folderMoved = true;
    std::string now(PATH_MAX, '\0');
    const std::string held = "/proc/self/fd/" + std::to_string(place.folder.get());
    const ssize_t length = retried([&] { return ::readlink(held.c_str(), now.data(), now.size()); });
    if (length <= 0 || static_cast<std::size_t>(length) == now.size())
        return;
    now.resize(static_cast<std::size_t>(length));
    if (now.starts_with('/') && leadsTo(now, place.name, saved))
        outcome.nowAt = (fs::path(now) / place.name).native();
}

} // namespace

} // namespace posix

WriteOutcome SystemFileWriter::replaceFile(const NativePath& target, std::span<const unsigned char> bytes)
{
    using namespace posix;
    checkFileSizeLimit(bytes.size());
    const Place place = locate(std::filesystem::path(target), m_shown);
    sweepLeftovers(place.folder.get());
    // The file is saved by now, even with a file left beside it: a look that fails here only leaves
    // the path as it was given.
    const auto lookedAgain = [&](WriteOutcome& outcome) {
        try {
            lookAgain(place, outcome);
        } catch (const std::exception&) {
        }
    };
    try {
        WriteOutcome outcome = place.status ? replaceExisting(place, bytes) : createNew(place, bytes);
        lookedAgain(outcome);
        return outcome;
    } catch (OldFileLeft& left) {
        lookedAgain(left.outcome());
        throw;
    } catch (EmptiedFileLeft& left) {
        lookedAgain(left.outcome());
        throw;
    }
}

} // namespace tamberly
