#pragma once

#include "file_writer.h"

namespace tamberly {

// Writes a new file next to the target and moves it over the old one in one step, so a failure at
// any point leaves the old file as it was and no stray file behind.
class WinFileWriter final : public FileWriter
{
public:
    void replaceFile(const NativePath& target, std::span<const unsigned char> bytes) override;
};

} // namespace tamberly
