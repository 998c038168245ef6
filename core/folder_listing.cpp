// The save dialog's folder list: the chain from the root and the subfolders, sorted as shown.

#include "folder_listing.h"

#include "path_style.h"
#include "texts.h"

#include <algorithm>

namespace tamberly {

// Turns a folder path and its subfolders into the rows a list draws and a screen reader speaks.
// folderChain cuts a path into one entry per folder, sortFolders orders entries by the case-folded
// key made here, and folderRows flattens a chain and its children into indented rows. folderRows
// keeps the order it is given, so the children must be sorted before it runs. The functions share
// no state and work only on their arguments.
std::u16string folderSortKey(std::u16string_view name)
{
    std::u16string key(name);
    for (char16_t& c : key) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'А' && c <= u'Я'))
            c = static_cast<char16_t>(c + 32);
        else if (c == u'Ё')
            c = u'ё';
    }
    return key;
}

void sortFolders(std::vector<FolderEntry>& folders)
{
    std::sort(folders.begin(), folders.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const std::u16string ka = folderSortKey(a.name);
        const std::u16string kb = folderSortKey(b.name);
        if (ka != kb)
            return ka < kb;
        // The tie-breaks make the order total: std::sort is not stable, and entries with equal
        // keys could otherwise change places between listings.
        return a.name != b.name ? a.name < b.name : a.path < b.path;
    });
}

namespace {

// The icon tells a sighted user which folders are open and the indent their level; a blind user
// hears the same, and which of them receives the file.
std::u16string spokenState(bool open, std::size_t level, bool current)
{
    std::u16string state;
    if (open) {
        state += texts::FolderOpenState;
        state += texts::FolderStateSeparator;
    }
    state += texts::FolderLevel;
    for (char c : std::to_string(level))
        state += char16_t(c);
    if (current) {
        state += texts::FolderStateSeparator;
        state += texts::CurrentFolderState;
    }
    return state;
}

} // namespace

FolderRows folderRows(const FolderListing& listing)
{
    FolderRows rows{{}, 0};
    rows.rows.reserve(listing.chain.size() + listing.children.size());
    std::size_t depth = 0;
    const auto add = [&](const FolderEntry& entry, std::size_t indent, bool open, bool current) {
        rows.rows.push_back({std::u16string(2 * indent, u' ') + entry.name, entry.name, entry.path, open,
                             indent + 1, spokenState(open, indent + 1, current)});
    };
    for (std::size_t step = 0; step < listing.chain.size(); ++step)
        add(listing.chain[step], depth++, true, step + 1 == listing.chain.size());
    // Taken before the children are added, while the last row is still the end of the chain.
    rows.current = rows.rows.empty() ? 0 : rows.rows.size() - 1;
    // depth now equals the chain's length: after "/", "home" and "anna" at indents 0, 1 and 2,
    // each child gets indent 3 and level 4.
    for (const FolderEntry& child : listing.children)
        add(child, depth, false, false);
    return rows;
}

bool opensAnotherFolder(const NativePath& current, const NativePath& opened)
{
    return opened != current;
}

namespace {

// How long the root of an absolute, clean path is.
std::size_t rootLength(const NativePath& path)
{
    if constexpr (NativePathStyle == PathStyle::Windows) {
        if (path.size() >= 3 && path[1] == ':' && path[2] == '\\')
            return 3;
        if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
            const std::size_t server = path.find('\\', 2);
            // The root keeps the separator after the server, so the share becomes the next folder
            // in the chain.
            return server == NativePath::npos ? path.size() : server + 1;
        }
        return 0;
    } else {
        return path.starts_with('/') ? 1 : 0;
    }
}

} // namespace

std::vector<FolderEntry> folderChain(const NativePath& folder)
{
    const auto separator = static_cast<NativePath::value_type>(preferredSeparator(NativePathStyle));
    const std::size_t root = rootLength(folder);
    std::vector<FolderEntry> chain;
    chain.push_back({shownPath(folder.substr(0, root)), folder.substr(0, root)});
    for (std::size_t start = root; start < folder.size();) {
        // The last folder has no separator after it; find then gives npos and min turns that into
        // the path's end. For "/home/anna" the passes yield "/home" (start 1, end 5) and
        // "/home/anna" (start 6, end 10).
        const std::size_t end = std::min(folder.find(separator, start), folder.size());
        chain.push_back({shownPath(folder.substr(start, end - start)), folder.substr(0, end)});
        start = end + 1;
    }
    return chain;
}

} // namespace tamberly
