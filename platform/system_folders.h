#pragma once

#include "folder_listing.h"

namespace tamberly {

class SystemFolderLister final : public FolderLister
{
public:
    FolderListing list(std::u16string_view folder) override;
    std::u16string workingFolder() override;
};

} // namespace tamberly
