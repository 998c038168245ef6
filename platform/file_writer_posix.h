#pragma once

#include "file_writer.h"

namespace tamberly {

// Writes a temporary file next to the target and renames it over the target, so the target is either
// the old file or the whole new one. Where the new file could not keep the old one's owner and group,
// or the folder takes no new file, the old file is rewritten in place with its space reserved first.
class PosixFileWriter final : public FileWriter
{
public:
    void replaceFile(const std::filesystem::path& target, std::span<const unsigned char> bytes) override;
};

} // namespace tamberly
