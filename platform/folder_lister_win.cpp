#include "system_folders.h"

#include "native_path.h"
#include "runtime_error.h"
#include "texts.h"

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

} // namespace

FolderListing SystemFolderLister::list(const fs::path& folder)
{
    const fs::path path = cleanPath(folder);
    std::error_code error;
    fs::directory_iterator it(path, error);
    // A drive's root has no "." or ".." entries, so an empty one (a fresh medium) has no entries
    // at all, which the iterator reports as a missing file: it is an empty folder.
    std::error_code rootError;
    if (error == std::errc::no_such_file_or_directory && !path.has_relative_path() &&
        fs::is_directory(path, rootError))
        error.clear();
    if (error || !fs::is_directory(path, error))
        throw RuntimeError(std::u16string(texts::FolderUnavailable) + shownPath(path));

    FolderListing listing;
    listing.path = path;
    for (fs::path step = path;; step = step.parent_path()) {
        listing.chain.insert(listing.chain.begin(), entryFor(step));
        if (!step.has_relative_path())
            break;
    }
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            listing.children.push_back(entryFor(it->path()));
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
