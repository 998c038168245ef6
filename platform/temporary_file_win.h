// The Windows writer's temporary file: made in a held folder, gone with the process until it is placed.

#pragma once

#include "files_win.h"
#include "owner_rules.h"

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tamberly::win {

// What a file is, whatever its name: the same ID on the same volume is the same file.
struct FileId
{
    ULONGLONG volume = 0;
    FILE_ID_128 id{};

    bool operator==(const FileId& other) const;
};

// The ID of what a handle holds; nothing when the system cannot say.
std::optional<FileId> fileIdOf(HANDLE handle);

// Opens a name inside a held folder, not by a path that could lead elsewhere meanwhile; an invalid
// handle with the system's error code left for GetLastError when it cannot. options are NtCreateFile's.
Handle openIn(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
              ULONG options, PSECURITY_DESCRIPTOR security = nullptr,
              ULONG attributes = FILE_ATTRIBUTE_NORMAL);

// A new, empty file of a name of our own in the held folder, so the move stays in that very folder.
// Until it has taken its place it is marked to go when its handle closes, so a program that dies
// leaves nothing of it; unless kept, it is emptied and its bytes overwritten before it goes.
class TemporaryFile
{
public:
    // folderPath is the held folder's path, to name the file where a call takes paths only.
    TemporaryFile(HANDLE folder, const std::wstring& folderPath, PSECURITY_DESCRIPTOR security,
                  bool encrypted);
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    HANDLE handle() const { return m_handle ? m_handle->get() : INVALID_HANDLE_VALUE; }
    const std::wstring& path() const { return m_path; }
    const FileId& id() const { return m_id; }
    // Whether the file goes when its handle closes; false when the system does not offer it.
    bool setDeleteOnClose(bool on) noexcept;
    // Gives the file the name in its folder, never over a file that has it; false with the system's
    // error when it cannot.
    bool takeName(std::wstring_view name);
    // Closes the handle, checked; the file must have been unmarked first or it goes.
    void close();
    // The file now has the target's name.
    void keep() { m_kept = true; }

private:
    HANDLE m_folder;
    std::wstring m_path;
    std::optional<Handle> m_handle;
    FileId m_id;
    bool m_kept = false;
};

// Overwrites the bytes of an open file and empties it.
void wipe(HANDLE file) noexcept;
// The same for the file of that ID on the volume the handle is on, wherever its name is now.
void wipeById(HANDLE onVolume, const FileId& id) noexcept;

// Temporary files an earlier run left in the folder when it died before it could remove them: files
// of our own naming, the saver's own, that no program holds; each is wiped and removed.
void removeLeftovers(HANDLE folder, const std::wstring& folderPath, const Saver& saver) noexcept;

} // namespace tamberly::win
