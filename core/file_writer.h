// The file writer seam and its promise: the password file whole and private, or a clear failure.

#pragma once

#include "failure_kinds.h"
#include "native_path.h"

#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace tamberly {

// Where things stand when a write fails.
enum class Standing {
    OldIntact,       // the target is as it was: absent, or the old file exactly
    OldContentGone,  // the old file was emptied to be rewritten in place; the new bytes may not be whole
    WrittenUnchecked // the new file has taken the target's place, but that could not be confirmed
};

class FileWriteError : public std::runtime_error
{
public:
    // code is the system's own error number (errno, or GetLastError on Windows); 0 when none applies.
    // The two paths are given only when the old file could not be put back: where it is now, and the
    // file that holds the new bytes, kept so that neither is lost.
    FileWriteError(FailureKind kind, int code, NativePath oldFileMovedTo = {}, NativePath newFileLeftAt = {})
        : std::runtime_error("file write failed (" + std::string(failureKindRow(kind).name) +
                             ", system code " + std::to_string(code) + ")"),
          m_kind(kind), m_code(code), m_oldFileMovedTo(std::move(oldFileMovedTo)),
          m_newFileLeftAt(std::move(newFileLeftAt))
    {
    }

    FailureKind kind() const noexcept { return m_kind; }
    int code() const noexcept { return m_code; }
    // Empty when the old file is as it was.
    const NativePath& oldFileMovedTo() const noexcept { return m_oldFileMovedTo; }
    const NativePath& newFileLeftAt() const noexcept { return m_newFileLeftAt; }
    // The link on the way to the target that the failure is about; empty when none is.
    const NativePath& link() const noexcept { return m_link; }
    void setLink(NativePath path) { m_link = std::move(path); }
    // A temporary file that could not be removed: it was emptied and its bytes overwritten first, so
    // nothing of the password is in it. Empty when none was left.
    const NativePath& emptiedFileLeftAt() const noexcept { return m_emptiedFileLeftAt; }
    void setEmptiedFileLeftAt(NativePath path) { m_emptiedFileLeftAt = std::move(path); }
    // A temporary file that could be neither removed nor emptied: the password may be in it.
    const NativePath& unwipedFileLeftAt() const noexcept { return m_unwipedFileLeftAt; }
    void setUnwipedFileLeftAt(NativePath path) { m_unwipedFileLeftAt = std::move(path); }
    Standing standing() const noexcept { return m_standing; }
    void setStanding(Standing standing) noexcept { m_standing = standing; }

private:
    FailureKind m_kind;
    int m_code;
    NativePath m_oldFileMovedTo;
    NativePath m_newFileLeftAt;
    NativePath m_link;
    NativePath m_emptiedFileLeftAt;
    NativePath m_unwipedFileLeftAt;
    Standing m_standing = Standing::OldIntact;
};

// What a write that went through tells beyond the file's name.
struct WriteOutcome
{
    // The disk keeps no permissions: the new file could not be made readable by its owner alone, so
    // anyone who reaches the disk may read it.
    bool readableByAll = false;
    // The folder was moved while the file was written, so the target's path no longer leads to it:
    // where the file is now, or nothing when that could not be found out.
    bool folderMoved = false;
    NativePath nowAt;
};

// The new file has taken the target's place, but the old one, set aside under another name to make
// room, could not be removed: the write is done, and the old content is still on the disk.
class OldFileLeft : public std::runtime_error
{
public:
    explicit OldFileLeft(NativePath path, WriteOutcome outcome = {})
        : std::runtime_error("the old file was left beside the new one"), m_path(std::move(path)),
          m_outcome(std::move(outcome))
    {
    }

    const NativePath& path() const noexcept { return m_path; }
    // What the save that went through is to tell besides, as replaceFile returns it.
    const WriteOutcome& outcome() const noexcept { return m_outcome; }
    WriteOutcome& outcome() noexcept { return m_outcome; }

private:
    NativePath m_path;
    WriteOutcome m_outcome;
};

// The file is written, but a temporary file beside it could not be removed; unless wiped() is false,
// it was emptied and its bytes overwritten first, so nothing of the password is in it.
class EmptiedFileLeft : public std::runtime_error
{
public:
    explicit EmptiedFileLeft(NativePath path, bool wiped = true, WriteOutcome outcome = {})
        : std::runtime_error("a temporary file was left beside the new one"), m_path(std::move(path)),
          m_wiped(wiped), m_outcome(std::move(outcome))
    {
    }

    const NativePath& path() const noexcept { return m_path; }
    bool wiped() const noexcept { return m_wiped; }
    // What the save that went through is to tell besides, as replaceFile returns it.
    const WriteOutcome& outcome() const noexcept { return m_outcome; }
    WriteOutcome& outcome() noexcept { return m_outcome; }

private:
    NativePath m_path;
    bool m_wiped;
    WriteOutcome m_outcome;
};

// Writes whole files for the program. Each platform has its own; tests use the real one on real
// folders.
class FileWriter
{
public:
    virtual ~FileWriter() = default;

    // Makes the file at target hold exactly these bytes. Only a regular file is replaced; on Linux a
    // link, the target's or a folder's on the way, is followed only when it and its folder are the
    // user's own or root's, and another user's file or link is refused, as is a file with other names
    // that another user could have given it. A replaced file keeps who may read it and whose it is (its
    // mode, owner, group, access list and attributes on Linux; on Windows, where the volume can, its
    // access list, and its marks), so nobody reads the new password who could not read the old one,
    // and a new file is the saving user's alone. A failure before the new file takes the old one's
    // place leaves the old file as it was and nothing else behind, unless the error says where the
    // old and the new file are; once it has taken it, the write counts as done. Throws
    // FileWriteError; throws OldFileLeft when the file is written but the old one remains, and
    // EmptiedFileLeft when it is written but an emptied temporary file remains. A file written where
    // the disk keeps no permissions is saved all the same, and the outcome says so.
    virtual WriteOutcome replaceFile(const NativePath& target, std::span<const unsigned char> bytes) = 0;
};

} // namespace tamberly
