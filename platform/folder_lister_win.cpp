// The folder lister seam on Windows.

#include "system_folders.h"

#include "files_win.h"
#include "long_path_win.h"
#include "native_path.h"
#include "runtime_error.h"
#include "security_win.h"
#include "texts.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tamberly {

namespace {

// Absolute and clean, without a trailing separator except at a drive's root, and with the drive
// letter in upper case as the system lists the drives, so one folder has one spelling. The long form
// cleans the path as the system would; the path is kept without its prefix, as the user reads it.
std::wstring cleanPath(std::wstring_view folder)
{
    std::wstring path = readablePath(longPath(folder));
    if (path.size() >= 2 && path[1] == L':' && path[0] >= L'a' && path[0] <= L'z')
        path[0] = static_cast<wchar_t>(path[0] - L'a' + L'A');
    return path;
}

// Closes the search on every way out.
class Search
{
public:
    explicit Search(const std::wstring& folder) : m_pattern(longPathIn(folder, L"*"))
    {
        m_handle =
            FindFirstFileExW(m_pattern.c_str(), FindExInfoBasic, &m_found, FindExSearchNameMatch, nullptr, 0);
        if (m_handle == INVALID_HANDLE_VALUE)
            m_error = GetLastError();
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;
    ~Search()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            FindClose(m_handle);
    }

    bool started() const { return m_handle != INVALID_HANDLE_VALUE; }
    // Why it did not start; ERROR_FILE_NOT_FOUND when nothing matched, which is an empty folder.
    DWORD error() const { return m_error; }
    const WIN32_FIND_DATAW& found() const { return m_found; }
    bool next() { return FindNextFileW(m_handle, &m_found); }

private:
    std::wstring m_pattern;
    WIN32_FIND_DATAW m_found{};
    HANDLE m_handle;
    DWORD m_error = ERROR_SUCCESS;
};

} // namespace

SystemFolderLister::~SystemFolderLister()
{
    if (m_shown)
        CloseHandle(m_shown);
}

FolderListing SystemFolderLister::list(const NativePath& folder)
{
    const std::wstring path = cleanPath(wideOf(folder));
    // The system is asked in the long form, so folders deeper than 260 characters are listed too.
    const std::wstring system = longPath(path);
    const std::u16string unavailable = std::u16string(texts::FolderUnavailable) + shownPath(nativeOf(path));
    // The folder the writer will reach the same way, and no other, held while it is shown.
    std::optional<win::Handle> held;
    try {
        win::checkLinksOnTheWay(system, currentSaver());
        held.emplace(win::openFolder(system));
    } catch (const FileWriteError& error) {
        if (error.kind() == FailureKind::ForeignFolderLink)
            throw RuntimeError(std::u16string(texts::FolderBehindForeignLink) + shownPath(error.link()));
        throw RuntimeError(unavailable);
    }
    const DWORD attributes = GetFileAttributesW(system.c_str());
    Search search(system);
    // A drive's root has no "." or ".." entries, so an empty one (a fresh medium) has no entries
    // at all, which the search reports as a missing file: it is an empty folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (!search.started() && search.error() != ERROR_FILE_NOT_FOUND))
        throw RuntimeError(unavailable);

    FolderListing listing;
    listing.path = nativeOf(path);
    listing.chain = folderChain(listing.path);
    const std::wstring inside = path.ends_with(L'\\') ? path : path + L'\\';
    for (bool more = search.started(); more; more = search.next()) {
        const std::wstring_view name = search.found().cFileName;
        if ((search.found().dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            // The name as the system spells it, a lone surrogate included; only the shown name marks it.
            listing.children.push_back({shownPath(nativeOf(name)), nativeOf(inside + std::wstring(name))});
    }
    sortFolders(listing.children);
    if (m_shown)
        CloseHandle(m_shown);
    m_shown = held->release();
    m_shownPath = listing.path;
    return listing;
}

void* SystemFolderLister::shownFolder(const NativePath& path) const
{
    return path == m_shownPath ? m_shown : nullptr;
}

NativePath SystemFolderLister::workingFolder()
{
    const std::optional<std::wstring> current =
        textOfCall([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
    return current ? nativeOf(cleanPath(*current)) : u"c:\\";
}

} // namespace tamberly
