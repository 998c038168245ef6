// The Windows writer's temporary file: made in a held folder, gone with the process until it is placed.

#include "temporary_file_win.h"

#include "security_win.h"

#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace tamberly::win {

bool FileId::operator==(const FileId& other) const
{
    return volume == other.volume &&
           std::memcmp(id.Identifier, other.id.Identifier, sizeof(id.Identifier)) == 0;
}

std::optional<FileId> fileIdOf(HANDLE handle)
{
    FILE_ID_INFO info{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof(info)))
        return FileId{info.VolumeSerialNumber, info.FileId};
    // Older systems give the 64-bit index alone.
    BY_HANDLE_FILE_INFORMATION old{};
    if (!GetFileInformationByHandle(handle, &old))
        return std::nullopt;
    FileId id{old.dwVolumeSerialNumber, {}};
    const ULONGLONG index = (ULONGLONG{old.nFileIndexHigh} << 32) | old.nFileIndexLow;
    std::memcpy(id.id.Identifier, &index, sizeof(index));
    return id;
}

Handle openIn(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
              ULONG options, PSECURITY_DESCRIPTOR security, ULONG attributes)
{
    UNICODE_STRING text{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                        static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                        const_cast<wchar_t*>(name.data())};
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, security);
    IO_STATUS_BLOCK status{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    const NTSTATUS result =
        NtCreateFile(&handle, access | SYNCHRONIZE, &object, &status, nullptr, attributes, share, disposition,
                     options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (result < 0) {
        SetLastError(RtlNtStatusToDosError(result));
        return Handle(INVALID_HANDLE_VALUE);
    }
    return Handle(handle);
}

TemporaryFile::TemporaryFile(HANDLE folder, const std::wstring& folderPath, PSECURITY_DESCRIPTOR security,
                             bool encrypted)
    : m_folder(folder)
{
    const ULONG attributes = encrypted ? FILE_ATTRIBUTE_ENCRYPTED : FILE_ATTRIBUTE_NORMAL;
    m_path = claimOwnName(folderPath, [&](const std::wstring& path) {
        Handle made = openIn(folder, nameOf(path), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, 0,
                             FILE_CREATE, FILE_NON_DIRECTORY_FILE, security, attributes);
        if (made.valid()) {
            m_handle.emplace(made.release());
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            fail(error);
        return false;
    });
    // Marked before a byte of the password is in it. A system that cannot mark it leaves the file
    // to the clean-up of the next save.
    setDeleteOnClose(true);
    const std::optional<FileId> id = fileIdOf(handle());
    if (!id)
        failWithLastError();
    m_id = *id;
}

TemporaryFile::~TemporaryFile()
{
    if (m_kept)
        return;
    if (m_handle) {
        wipe(handle());
        setDeleteOnClose(true);
        m_handle.reset();
        return;
    }
    // Closed for a call that takes paths, and not placed: opened again to be wiped.
    const Handle again(CreateFileW(m_path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (again.valid() && fileIdOf(again.get()) == m_id) {
        wipe(again.get());
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(again.get(), FileDispositionInfo, &disposition, sizeof(disposition));
    }
}

bool TemporaryFile::setDeleteOnClose(bool on) noexcept
{
    FILE_DISPOSITION_INFO disposition{on};
    return SetFileInformationByHandle(handle(), FileDispositionInfo, &disposition, sizeof(disposition));
}

namespace {

// A rename of the handle's file; the name is relative to the folder when one is given, else a whole
// path in the system's own form.
bool renameTo(HANDLE file, HANDLE folder, std::wstring_view name)
{
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = folder;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

} // namespace

bool TemporaryFile::takeName(std::wstring_view name)
{
    if (renameTo(handle(), m_folder, name))
        return true;
    if (GetLastError() != ERROR_INVALID_PARAMETER)
        return false;
    // A system that takes no folder for a rename (Wine) is given the folder's path: held open
    // without delete sharing, the folder cannot have been renamed meanwhile, and what the name
    // leads to is checked after.
    const std::wstring folder = folderOf(m_path);
    const std::wstring whole =
        L"\\??\\" + folder.substr(folder.starts_with(L"\\\\?\\") ? 4 : 0) + L"\\" + std::wstring(name);
    return renameTo(handle(), nullptr, whole);
}

void TemporaryFile::close()
{
    m_handle->close();
    m_handle.reset();
}

void wipe(HANDLE file) noexcept
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return;
    // Not taken from the heap: a wipe that runs out of memory would end the program.
    static const unsigned char zeros[64 * 1024] = {};
    LARGE_INTEGER start{};
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    for (LONGLONG left = size.QuadPart; left > 0;) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<LONGLONG>(left, static_cast<LONGLONG>(sizeof zeros)));
        if (!WriteFile(file, zeros, chunk, &written, nullptr) || written == 0)
            break;
        left -= written;
    }
    FlushFileBuffers(file);
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
}

void wipeById(HANDLE onVolume, const FileId& id) noexcept
{
    FILE_ID_DESCRIPTOR descriptor{};
    descriptor.dwSize = sizeof descriptor;
    // A 64-bit file reference (NTFS, and Wine's inode) fills the low half; only a longer one needs the
    // extended form, which older systems and Wine do not take.
    ULONGLONG high = 0;
    std::memcpy(&high, id.id.Identifier + sizeof high, sizeof high);
    if (high == 0) {
        descriptor.Type = FileIdType;
        std::memcpy(&descriptor.FileId, id.id.Identifier, sizeof descriptor.FileId);
    } else {
        descriptor.Type = ExtendedFileIdType;
        descriptor.ExtendedFileId = id.id;
    }
    const Handle file(OpenFileById(onVolume, &descriptor, GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, 0));
    if (!file.valid())
        return;
    try {
        if (const std::optional<FileId> opened = fileIdOf(file.get()); opened && *opened == id)
            wipe(file.get());
    } catch (const std::exception&) {
    }
}

namespace {

bool isOwnName(std::wstring_view name)
{
    if (!name.starts_with(OwnPrefix) || !name.ends_with(OwnSuffix))
        return false;
    const std::wstring_view digits =
        name.substr(OwnPrefix.size(), name.size() - OwnPrefix.size() - OwnSuffix.size());
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

void sweep(HANDLE folder, const std::wstring& folderPath, const Saver& saver)
{
    WIN32_FIND_DATAW found;
    const std::wstring pattern =
        longPathIn(folderPath, std::wstring(OwnPrefix) + L"*" + std::wstring(OwnSuffix));
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const std::unique_ptr<void, decltype(&FindClose)> closing(search, &FindClose);
    do {
        const std::wstring_view name = found.cFileName;
        if (!isOwnName(name) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        // Opened with no sharing: a file another program holds, a save going on beside this one
        // among them, is not a leftover.
        const Handle file = openIn(folder, name, GENERIC_WRITE | DELETE | READ_CONTROL, 0, FILE_OPEN,
                                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
        if (!file.valid())
            continue;
        const std::optional<Descriptor> security = securityOf(file.get());
        if (!security || !isSaversOwn(ownerOf(security->get()), saver))
            continue;
        wipe(file.get());
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof(disposition));
    } while (FindNextFileW(search, &found));
}

} // namespace

void removeLeftovers(HANDLE folder, const std::wstring& folderPath, const Saver& saver) noexcept
{
    // What a dead save left is removed when it can be; a sweep that fails, out of memory among the
    // rest, keeps the save going.
    try {
        sweep(folder, folderPath, saver);
    } catch (const std::exception&) {
    }
}

} // namespace tamberly::win
