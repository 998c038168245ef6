#pragma once

#include "folder_listing.h"

namespace tamberly {

class SystemFolderLister final : public FolderLister
{
public:
    FolderListing list(const std::filesystem::path& folder) override;
    std::filesystem::path workingFolder() override;
};

} // namespace tamberly
