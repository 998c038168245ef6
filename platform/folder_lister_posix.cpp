// The folder lister seam on Linux.

#include "system_folders.h"

#include "native_path.h"
#include "runtime_error.h"
#include "texts.h"

#include <unistd.h>

#include <filesystem>

namespace tamberly {

namespace {

// The core's paths are the system's bytes; std::filesystem does the cleaning here.
namespace fs = std::filesystem;

// Absolute and clean, without a trailing separator except at the root.
fs::path cleanPath(const fs::path& folder)
{
    std::error_code error;
    fs::path path = fs::absolute(folder, error).lexically_normal();
    if (path.has_relative_path() && !path.has_filename())
        path = path.parent_path();
    return path;
}

// A subfolder keeps its name as the system spells it; only the shown name marks bytes that are not
// UTF-8.
FolderEntry entryFor(const fs::path& path)
{
    return {shownPath(path.filename().native()), path.native()};
}

} // namespace

FolderListing SystemFolderLister::list(const NativePath& folder)
{
    const fs::path path = cleanPath(fs::path(folder));
    std::error_code error;
    // Listing a folder's subfolders needs its search permission too.
    if (!fs::is_directory(path, error) || access(path.c_str(), R_OK | X_OK) != 0)
        throw RuntimeError(std::u16string(texts::FolderUnavailable) + shownPath(path.native()));

    FolderListing listing;
    listing.path = path.native();
    listing.chain = folderChain(listing.path);
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string name = it->path().filename().native();
        // Hidden folders stay hidden, as in every Linux file dialog.
        if (name.starts_with('.') || !it->is_directory(typeError))
            continue;
        listing.children.push_back(entryFor(it->path()));
    }
    sortFolders(listing.children);
    return listing;
}

NativePath SystemFolderLister::workingFolder()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? NativePath("/") : cleanPath(current).native();
}

} // namespace tamberly
