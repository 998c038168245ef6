// The save dialog's folder list: the chain from the root and the subfolders, sorted as shown.

#pragma once

#include "native_path.h"

#include <string>
#include <string_view>
#include <vector>

namespace tamberly {

struct FolderEntry
{
    std::u16string name; // as the folder list shows it: a root's full path, else the folder's own name
    NativePath path;     // the full path the entry opens, as the system spells it
};

// What the folder list shows: the folders from the root down to the current one, then the current
// folder's subfolders by name.
struct FolderListing
{
    NativePath path; // the current folder; it ends in a separator only at a root
    std::vector<FolderEntry> chain;
    std::vector<FolderEntry> children;
};

// The folders from the root down to an absolute, clean folder (no separator at its end but at a
// root): on Linux "/" and each folder below it; on Windows the drive's root ("C:\") or a share's
// server ("\\server\"), then each folder. A root's name is its path, every other folder's its own name.
std::vector<FolderEntry> folderChain(const NativePath& folder);

// One line of the folder list: the folders from the root down to the current one each indented one
// step further, then the current folder's subfolders one step below it.
struct FolderRow
{
    std::u16string text;  // the name, indented
    std::u16string name;  // the whole name, as a tool tip or a screen reader gives it
    NativePath path;      // the folder the row opens
    bool open;            // a folder of the chain, drawn open; the others closed
    std::size_t level;    // 1 at the root, one more for each step down
    std::u16string state; // what a screen reader says after the name: open, level and whether the
                          // file goes there; a highlighted row is not current until opened
};

struct FolderRows
{
    std::vector<FolderRow> rows;
    std::size_t current; // the row of the current folder, the last of the chain
};

FolderRows folderRows(const FolderListing& listing);

// Whether opening the folder of this path changes the folder list: opening the current folder again
// does nothing. Compared as the system spells them: two names shown alike are two folders.
bool opensAnotherFolder(const NativePath& current, const NativePath& opened);

// Folder names sort as people read them: Latin and Cyrillic letters of either case together.
std::u16string folderSortKey(std::u16string_view name);

// Puts subfolders in the order the folder list shows them; names equal but for case, or shown alike
// though spelt differently, keep one order.
void sortFolders(std::vector<FolderEntry>& folders);

class FolderLister
{
public:
    virtual ~FolderLister() = default;
    // Throws RuntimeError when the folder cannot be read.
    virtual FolderListing list(const NativePath& folder) = 0;
    // The program's working folder, where the save dialog starts.
    virtual NativePath workingFolder() = 0;
};

} // namespace tamberly
