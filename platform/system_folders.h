// The folder lister seam as the system gives it.

#pragma once

#include "folder_listing.h"

namespace tamberly {

class SystemFolderLister final : public FolderLister
{
public:
    FolderListing list(const NativePath& folder) override;
    NativePath workingFolder() override;
};

} // namespace tamberly
