#pragma once

#include "native_path.h"

#include <span>
#include <stdexcept>
#include <string>

namespace tamberly {

// Why a file could not be written, in the terms the user is told.
enum class FailureKind {
    NoSpace,
    NoPermission,
    ReadOnlyFileSystem,
    FolderMissing,
    NameTooLong,
    NotRegularFile,
    Quota,
    IoError,
    PathTooLong,
    FileBusy,      // another program holds the file open and lets nobody replace it
    DanglingLink,  // a link whose file does not exist
    FileTooLarge,  // past the file-size limit the system sets for the program
    ForeignFile,   // another user's file, which this user may not make theirs or write into
    ForeignLink,   // a link another user made, which is never followed
    AccessNotKept, // the old file's access list or attributes cannot be carried over
    Other,
};

class FileWriteError : public std::runtime_error
{
public:
    // code is the system's own error number (errno, or GetLastError on Windows); 0 when none applies.
    FileWriteError(FailureKind kind, int code)
        : std::runtime_error("file write failed (kind " + std::to_string(static_cast<int>(kind)) +
                             ", system code " + std::to_string(code) + ")"),
          m_kind(kind), m_code(code)
    {
    }

    FailureKind kind() const noexcept { return m_kind; }
    int code() const noexcept { return m_code; }

private:
    FailureKind m_kind;
    int m_code;
};

// Writes whole files for the program. Each platform has its own; tests use the real one on real
// folders.
class FileWriter
{
public:
    virtual ~FileWriter() = default;

    // Makes the file at target hold exactly these bytes. Only a regular file is replaced; on Linux a
    // link is followed to the file it names only when it is the user's own or root's, and another
    // user's file or link is refused. A replaced file keeps who may read it and whose it is (its
    // mode, owner, group, access list and attributes on Linux; on Windows its access list and
    // marks), so nobody reads the new password who could not read the old one, and a new file is the
    // saving user's alone. A failure before the new file takes the old one's place leaves the old
    // file as it was and nothing else behind; once it has taken it, the write counts as done. Throws
    // FileWriteError.
    virtual void replaceFile(const NativePath& target, std::span<const unsigned char> bytes) = 0;
};

} // namespace tamberly
