#include "file_writer_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace tamberly {

namespace {

namespace fs = std::filesystem;

FailureKind kindOf(DWORD code)
{
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FailureKind::NoSpace;
    case ERROR_ACCESS_DENIED:
        return FailureKind::NoPermission;
    case ERROR_WRITE_PROTECT:
        return FailureKind::ReadOnlyFileSystem;
    case ERROR_PATH_NOT_FOUND:
        return FailureKind::FolderMissing;
    case ERROR_FILENAME_EXCED_RANGE:
        return FailureKind::NameTooLong;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return FailureKind::IoError;
    default:
        return FailureKind::Other;
    }
}

[[noreturn]] void fail(DWORD code)
{
    throw FileWriteError(kindOf(code), static_cast<int>(code));
}

[[noreturn]] void failWithLastError()
{
    fail(GetLastError());
}

class Handle
{
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }

    bool valid() const noexcept { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const noexcept { return m_handle; }
    // Checked, since a close can be where buffered data first fails to reach the disk.
    void close()
    {
        if (!CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)))
            failWithLastError();
    }

private:
    HANDLE m_handle;
};

// What the target names: a link is followed to the file it names, which is the one replaced.
struct Resolved
{
    fs::path path;
    bool exists = false;
    DWORD attributes = 0;
};

Resolved resolve(const fs::path& target)
{
    Resolved resolved{target};
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return resolved;
        fail(error);
    }
    // Opened to learn what it is, not to change it: a device or a folder is never replaced.
    const Handle handle(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid())
        failWithLastError();
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw FileWriteError(FailureKind::NotRegularFile, 0);
    resolved.exists = true;
    resolved.attributes = information.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        std::wstring final(MAX_PATH, L'\0');
        DWORD length = GetFinalPathNameByHandleW(handle.get(), final.data(), static_cast<DWORD>(final.size()),
                                                 FILE_NAME_NORMALIZED);
        if (length >= final.size()) {
            final.resize(length);
            length = GetFinalPathNameByHandleW(handle.get(), final.data(), static_cast<DWORD>(final.size()),
                                               FILE_NAME_NORMALIZED);
        }
        if (length == 0 || length >= final.size())
            failWithLastError();
        final.resize(length);
        resolved.path = fs::path(final);
    }
    return resolved;
}

fs::path folderOf(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(L".") : folder;
}

// A new, empty file in the target's folder, so the move stays on one volume; removed again unless
// kept. Its name is short whatever the target's, so a long target name fails only where it is made.
class TemporaryFile
{
public:
    explicit TemporaryFile(const fs::path& folder)
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::uint64_t tag = (std::uint64_t{random()} << 32) | random();
            m_path = folder / (L".tamberly-" + std::to_wstring(tag) + L".tmp");
            HANDLE handle = CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                m_handle.emplace(handle);
                return;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                fail(error);
        }
        fail(ERROR_FILE_EXISTS);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        m_handle.reset();
        if (!m_kept)
            DeleteFileW(m_path.c_str());
    }

    Handle& handle() { return *m_handle; }
    const fs::path& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    fs::path m_path;
    std::optional<Handle> m_handle;
    bool m_kept = false;
};

void writeAll(HANDLE file, std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            failWithLastError();
        if (written == 0)
            fail(ERROR_WRITE_FAULT);
        bytes = bytes.subspan(written);
    }
}

} // namespace

void WinFileWriter::replaceFile(const fs::path& target, std::span<const unsigned char> bytes)
{
    const Resolved resolved = resolve(target);
    // A read-only file is one the user keeps from changes; not every system's move refuses it.
    if (resolved.exists && (resolved.attributes & FILE_ATTRIBUTE_READONLY))
        fail(ERROR_ACCESS_DENIED);
    TemporaryFile temporary(folderOf(resolved.path));
    writeAll(temporary.handle().get(), bytes);
    if (!FlushFileBuffers(temporary.handle().get()))
        failWithLastError();
    temporary.handle().close();
    // The old file's hidden, system and archive marks go to the file that takes its place.
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (resolved.exists && (resolved.attributes & kept) &&
        !SetFileAttributesW(temporary.path().c_str(), resolved.attributes & kept))
        failWithLastError();
    if (!MoveFileExW(temporary.path().c_str(), resolved.path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failWithLastError();
    temporary.keep();
}

} // namespace tamberly
