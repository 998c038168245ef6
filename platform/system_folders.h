// The folder lister seam as the system gives it.

#pragma once

#include "folder_listing.h"

namespace tamberly {

// On Linux the folder is reached one name at a time, through links only where they and their folders
// are the user's own or root's, and the folder last listed is held open, so the writer can tell
// whether the path it is given still leads to the folder the list showed.
class SystemFolderLister final : public FolderLister
{
public:
    SystemFolderLister() = default;
    SystemFolderLister(const SystemFolderLister&) = delete;
    SystemFolderLister& operator=(const SystemFolderLister&) = delete;
#ifndef _WIN32
    ~SystemFolderLister();
#endif

    FolderListing list(const NativePath& folder) override;
    NativePath workingFolder() override;

#ifndef _WIN32
    // The folder the list shows, open, when it is the one of this path; else -1.
    int shownFolder(const NativePath& path) const;

private:
    NativePath m_shownPath;
    int m_shown = -1;
#endif
};

} // namespace tamberly
