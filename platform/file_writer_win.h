#pragma once

#include "file_writer.h"

namespace tamberly {

// Writes a new file next to the target and puts it in the old one's place, so a failure at any point
// leaves the old file as it was and no stray file behind; where the system lets neither the old file
// go back nor be removed, the error names the files that stay.
class WinFileWriter final : public FileWriter
{
public:
    void replaceFile(const NativePath& target, std::span<const unsigned char> bytes) override;
};

} // namespace tamberly
