// The drives the save dialog offers, and which of them a folder lies on.

#pragma once

#include "path_style.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tamberly {

struct Drive
{
    std::u16string text; // as the drive list shows it
    std::u16string root; // the folder the folder list opens when the drive is picked
};

// The drives of the machine, as the save dialog lists them.
class DriveCatalogue
{
public:
    virtual ~DriveCatalogue() = default;

    virtual std::vector<Drive> drives() = 0;
    // The drive type query; the save dialog only needs to tell a CD-ROM drive from the others.
    virtual bool isCdRom(const Drive& drive) = 0;
};

// The index of the drive whose root is the longest leading part of the folder's absolute path;
// 0 when none is.
std::size_t driveIndexOf(const std::vector<Drive>& drives, std::u16string_view folder,
                         PathStyle style = NativePathStyle);

} // namespace tamberly
