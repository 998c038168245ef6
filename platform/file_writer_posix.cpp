#include "system_file_writer.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tamberly {

namespace {

namespace fs = std::filesystem;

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

bool mayNotChange(int code)
{
    return code == EPERM || code == EACCES;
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

void sync(int fd)
{
    if (::fsync(fd) != 0)
        failWithErrno();
}

// A file-size limit is known before anything is written, so no file is begun that it would cut.
void checkFileSizeLimit(std::size_t size)
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        fail(EFBIG);
}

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

// A new, empty file next to the target that only its owner can read; removed again unless kept.
class TemporaryFile
{
public:
    explicit TemporaryFile(int folder) : m_folder(folder)
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
            m_name = ".tamberly-" + std::to_string(tag) + ".tmp";
            Descriptor fd(::openat(folder, m_name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
            if (fd.get() >= 0) {
                m_fd = std::move(fd);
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
            ::unlinkat(m_folder, m_name.c_str(), 0);
    }

    Descriptor& descriptor() { return m_fd; }
    const std::string& name() const { return m_name; }
    void keep() { m_kept = true; }

private:
    int m_folder;
    std::string m_name;
    Descriptor m_fd;
    bool m_kept = false;
};

// Makes the temporary file; a folder that is there but makes no files (/proc) is not a missing one.
TemporaryFile temporaryIn(int folder)
{
    try {
        return TemporaryFile(folder);
    } catch (const FileWriteError& error) {
        struct stat status = {};
        if (error.code() == ENOENT && ::fstat(folder, &status) == 0 && S_ISDIR(status.st_mode))
            throw FileWriteError(FailureKind::NoPermission, ENOENT);
        throw;
    }
}

// Once the new file has its name, the save is done; a folder that cannot be opened for reading or
// cannot be synced leaves the rename as durable as the file system makes it.
void syncFolderIfPossible(int folder) noexcept
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

struct Attribute
{
    std::string name;
    std::string value;
};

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

// The old file's access list and the extended attributes a new file can carry; nothing when one of
// them cannot be read or is of a kind that cannot be carried over.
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

// Gives the new file the old one's attributes; false when the system refuses one. An access list
// the new file took from its folder's default goes when the old file had none, so the old mode alone
// decides who may read.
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
    if (!hasAccessList && ::fremovexattr(fd, AccessListName) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return true;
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
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        failWithErrno();
    if (!carryAttributes(fd, *attributes))
        return Replaced::InPlaceInstead;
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
