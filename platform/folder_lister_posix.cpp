// The folder lister seam on Linux.

#include "system_folders.h"

#include "files_posix.h"
#include "native_path.h"
#include "runtime_error.h"
#include "texts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <utility>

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

SystemFolderLister::~SystemFolderLister()
{
    if (m_shown >= 0)
        ::close(m_shown);
}

FolderListing SystemFolderLister::list(const NativePath& folder)
{
    const fs::path path = cleanPath(fs::path(folder));
    const std::u16string unavailable = std::u16string(texts::FolderUnavailable) + shownPath(path.native());
    // The folder the writer will reach by the same walk, and no other.
    posix::Descriptor held;
    try {
        held = posix::openFolderByNames(path.native());
    } catch (const FileWriteError& error) {
        if (error.kind() == FailureKind::ForeignFolderLink)
            throw RuntimeError(std::u16string(texts::FolderBehindForeignLink) + shownPath(error.link()));
        throw RuntimeError(unavailable);
    }
    struct stat status = {};
    // Listing a folder's subfolders needs its search permission too.
    if (::fstat(held.get(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        ::faccessat(held.get(), ".", R_OK | X_OK, 0) != 0)
        throw RuntimeError(unavailable);
    const int readable = ::openat(held.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Closed on every way out, a throw in the loop among them.
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(readable < 0 ? nullptr : ::fdopendir(readable),
                                                      ::closedir);
    if (!entries) {
        if (readable >= 0)
            ::close(readable);
        throw RuntimeError(unavailable);
    }

    FolderListing listing;
    listing.path = path.native();
    listing.chain = folderChain(listing.path);
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string name = entry->d_name;
        struct stat child = {};
        // Hidden folders stay hidden, as in every Linux file dialog; a link to a folder shows as one.
        if (name.starts_with('.') || ::fstatat(::dirfd(entries.get()), name.c_str(), &child, 0) != 0 ||
            !S_ISDIR(child.st_mode))
            continue;
        listing.children.push_back(entryFor(path / name));
    }
    sortFolders(listing.children);
    if (m_shown >= 0)
        ::close(m_shown);
    m_shown = held.release();
    m_shownPath = listing.path;
    return listing;
}

int SystemFolderLister::shownFolder(const NativePath& path) const
{
    return path == m_shownPath ? m_shown : -1;
}

NativePath SystemFolderLister::workingFolder()
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? NativePath("/") : cleanPath(current).native();
}

} // namespace tamberly
