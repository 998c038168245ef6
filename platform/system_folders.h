// The folder lister seam as the system gives it.

#pragma once

#include "folder_listing.h"

namespace tamberly {

// On Linux the folder is reached one name at a time, through links only where they and their folders
// are the user's own or root's; on Windows through links only where they are the user's or the
// system's. The folder last listed is held open (on Windows so that it cannot be renamed or removed
// while shown), so the writer can tell whether the path it is given still leads to the folder the
// list showed.
class SystemFolderLister final : public FolderLister
{
public:
    SystemFolderLister() = default;
    SystemFolderLister(const SystemFolderLister&) = delete;
    SystemFolderLister& operator=(const SystemFolderLister&) = delete;
    ~SystemFolderLister();

    FolderListing list(const NativePath& folder) override;
    NativePath workingFolder() override;

#ifdef _WIN32
    // The folder the list shows, held open, when it is the one of this path; else no handle. A
    // Windows handle, kept here without the system's header.
    void* shownFolder(const NativePath& path) const;

private:
    NativePath m_shownPath;
    void* m_shown = nullptr;
#else
    // The folder the list shows, open, when it is the one of this path; else -1.
    int shownFolder(const NativePath& path) const;

private:
    NativePath m_shownPath;
    int m_shown = -1;
#endif
};

} // namespace tamberly
