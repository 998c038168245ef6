// What the lister suites check of a listing, on both systems.

#pragma once

#include "folder_listing.h"
#include "native_path.h"
#include "path_style.h"
#include "text_output.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

namespace tamberly::testing {

inline std::vector<std::u16string> names(const std::vector<FolderEntry>& entries)
{
    std::vector<std::u16string> result;
    for (const FolderEntry& entry : entries)
        result.push_back(entry.name);
    return result;
}

inline std::vector<std::u16string> paths(const std::vector<FolderEntry>& entries)
{
    std::vector<std::u16string> result;
    for (const FolderEntry& entry : entries)
        result.push_back(shownPath(entry.path));
    return result;
}

// A listing of the folder shown: its path, the chain the core makes of that path, and the children
// by name and by path, in the order given.
inline void checkListing(const FolderListing& listing, const std::u16string& shown,
                         const std::vector<std::u16string>& children)
{
    CHECK(shownPath(listing.path) == shown);
    CHECK(names(listing.chain) == names(folderChain(pathOfText(shown))));
    CHECK(paths(listing.chain) == paths(folderChain(pathOfText(shown))));
    CHECK(names(listing.children) == children);
    std::vector<std::u16string> childPaths;
    for (const std::u16string& child : children)
        childPaths.push_back(shown + preferredSeparator(NativePathStyle) + child);
    CHECK(paths(listing.children) == childPaths);
}

} // namespace tamberly::testing
