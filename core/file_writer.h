#pragma once

#include <filesystem>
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
    FileBusy,     // another program holds the file open and lets nobody replace it
    DanglingLink, // a link whose file does not exist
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

    // Makes the file at target hold exactly these bytes. Only a regular file is replaced (a symbolic
    // link is followed to the file it names); a replaced file keeps who may read it and whose it is
    // (its mode, owner and group; on Windows its access list and marks), and a new file is the
    // saving user's alone. On failure the old file is as it was and nothing else is left behind;
    // throws FileWriteError.
    virtual void replaceFile(const std::filesystem::path& target, std::span<const unsigned char> bytes) = 0;
};

} // namespace tamberly
