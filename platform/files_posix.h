// The Linux file writer's parts: checked calls, the walk to a folder, the private temporary file.

#pragma once

#include "file_writer.h"

#include <cerrno>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The POSIX file writer's parts: checked system calls that fail with a FileWriteError, the walk to a
// folder and the private temporary file.
namespace tamberly::posix {

FailureKind kindOf(int code);
[[noreturn]] void fail(int code);
[[noreturn]] void failWithErrno();
[[noreturn]] void refuse(FailureKind kind);
// A refusal in a folder (and of a name in it) told truly where the folder or the file is marked so
// that nothing in it may be changed or removed.
[[noreturn]] void failIn(int folder, int code, const char* name = nullptr);
// The new file has taken the target's place, but a look or a sync after that failed.
[[noreturn]] void failUnchecked(int code);
// The inode flags (FS_IOC_GETFLAGS) of a folder or of a name in it; 0 when they cannot be read.
int inodeFlags(int folder, const char* name = nullptr);

// A system call retried while a signal interrupts it.
template <typename Call> auto retried(Call call)
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}
// Whether the system refused a change of owner or mode as not this user's to make.
bool mayNotChange(int code);

inline int statOf(int fd, struct stat* status)
{
    return retried([&] { return ::fstat(fd, status); });
}
// The name itself, never what a link there leads to.
inline int statAt(int folder, const char* name, struct stat* status)
{
    return retried([&] { return ::fstatat(folder, name, status, AT_SYMLINK_NOFOLLOW); });
}

// Closes on every way out; close() itself is checked where the data depends on it.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const noexcept { return m_fd; }
    int release() noexcept { return std::exchange(m_fd, -1); }
    void close();

private:
    int m_fd;
};

// Whether two statuses are of one file.
inline bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

void writeAll(int fd, std::span<const unsigned char> bytes);
void sync(int fd);
// A file-size limit is known before anything is written, so no file is begun that it would cut.
void checkFileSizeLimit(std::size_t size);

// Why a link may not be followed, or nothing when it may: it and the folder holding it must be this
// user's or root's (else ForeignLink), and it must have no other name, which another user could have
// given it in a folder of theirs (else LinkWithOtherNames).
std::optional<FailureKind> followRefusal(int folder, const struct stat& link);
// Whether someone but this user and root could have made a name in the folder.
bool othersMayName(int folder);

// A way to a file, walked one name at a time: every link on it, in a folder or as the last name, is
// followed under mayFollow and counts towards the kernel's own limit.
class Walk
{
public:
    // The folder a path names, reached from "/" (a relative path from the folder `from` holds, named
    // fromName, or else from the working folder), each folder held open so no name already passed can
    // be changed under the walk. A link on the way that mayFollow does not allow is refused with a
    // FileWriteError that names it.
    Descriptor folder(const std::string& path, int from = AT_FDCWD, const std::string& fromName = {});
    // The text of a link held open as itself (O_PATH | O_NOFOLLOW): read from the descriptor, it is
    // the link that was checked, whatever has its name now.
    std::string follow(int link);

private:
    int m_links = 0;
};

// The folder a path names, by a walk of its own.
Descriptor openFolderByNames(const std::string& path);

// A temporary file that could not be removed, by its name, and whether it was emptied first.
struct LeftFile
{
    std::string name;
    bool wiped;
};

// A new, empty file in the target's folder that only its owner can read, held open and locked while
// it exists. Where the file system can, it has no name until it is whole (O_TMPFILE); else it has a
// temporary one from the start. Unless it is kept, it is emptied and its bytes overwritten before it
// goes, so nothing of what was written stays where its name or another one leads.
class TemporaryFile
{
public:
    explicit TemporaryFile(int folder);
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile();

    int fd() const { return m_fd.get(); }
    bool named() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; }
    // Gives a file without a name a temporary one, for a rename.
    void giveName();
    // Gives a file without a name the target's name, never replacing one: false where the name is
    // taken.
    bool linkAs(const std::string& name);
    // Its name leads to the file written and it has no other name; anything else is refused.
    void checkOwn() const;
    // The file now has the target's name (and only that one).
    void keep() { m_kept = true; }
    // It is back under its temporary name, to be discarded.
    void unkeep() { m_kept = false; }
    // Empties it and removes its name where that still leads to it; the name when it could not be
    // removed.
    std::optional<LeftFile> discard() noexcept;
    // Removes the name alone: the file has the target's name too.
    void dropName() noexcept;

private:
    int m_folder;
    std::string m_name;
    Descriptor m_fd;
    bool m_kept = false;
};

// Overwrites the file's bytes and empties it; false when that could not be done or confirmed.
bool wipe(int fd) noexcept;

// Wipes and removes what earlier saves into the folder left that died before they could: the
// saver's own temporary files that no running save holds.
void sweepLeftovers(int folder) noexcept;

// Once the new file has its name, the save is done once the folder is synced: where the folder cannot
// be opened for reading, its whole file system, through the file. A failed sync is told as such.
void syncFolder(int folder, int file);

} // namespace tamberly::posix
