#include "system_folders.h"

#include "long_path_win.h"
#include "native_path.h"
#include "runtime_error.h"
#include "texts.h"

#include <windows.h>

#include <filesystem>

namespace tamberly {

namespace {

namespace fs = std::filesystem;

// Absolute and clean, without a trailing separator except at a drive's root, and with the drive
// letter in upper case as the system lists the drives, so one folder has one spelling.
fs::path cleanPath(const fs::path& folder)
{
    std::error_code error;
    fs::path path = fs::absolute(folder, error).lexically_normal().make_preferred();
    if (path.has_relative_path() && !path.has_filename())
        path = path.parent_path();
    std::wstring text = path.wstring();
    if (text.size() >= 2 && text[1] == L':' && text[0] >= L'a' && text[0] <= L'z')
        text[0] = static_cast<wchar_t>(text[0] - L'a' + L'A');
    return fs::path(text);
}

// The entry keeps the name as the system spells it, a lone surrogate included; only the shown name
// marks it.
FolderEntry entryFor(const fs::path& path)
{
    const bool root = !path.has_relative_path();
    return {shownPath(root ? path : path.filename()), path};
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

FolderListing SystemFolderLister::list(const fs::path& folder)
{
    const fs::path path = cleanPath(folder);
    // The system is asked in the long form, so folders deeper than 260 characters are listed too.
    const std::wstring system = longPath(path.native());
    const DWORD attributes = GetFileAttributesW(system.c_str());
    Search search(system);
    // A drive's root has no "." or ".." entries, so an empty one (a fresh medium) has no entries
    // at all, which the search reports as a missing file: it is an empty folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (!search.started() && search.error() != ERROR_FILE_NOT_FOUND))
        throw RuntimeError(std::u16string(texts::FolderUnavailable) + shownPath(path));

    FolderListing listing;
    listing.path = path;
    for (fs::path step = path;; step = step.parent_path()) {
        listing.chain.insert(listing.chain.begin(), entryFor(step));
        if (!step.has_relative_path())
            break;
    }
    for (bool more = search.started(); more; more = search.next()) {
        const std::wstring_view name = search.found().cFileName;
        if ((search.found().dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            listing.children.push_back(entryFor(path / name));
    }
    sortFolders(listing.children);
    return listing;
}

fs::path SystemFolderLister::workingFolder()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? fs::path(L"c:\\") : cleanPath(current);
}

} // namespace tamberly
