// The drives seam as the system gives it.

#pragma once

#include "drive_catalogue.h"

namespace tamberly {

// On Linux: "/", the home folder, then every further mounted volume of real storage.
// On Windows: the drive letters.
class SystemDriveCatalogue final : public DriveCatalogue
{
public:
    std::vector<Drive> drives() override;
    bool isCdRom(const Drive& drive) override;
};

} // namespace tamberly
