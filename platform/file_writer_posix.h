#pragma once

#include "file_writer.h"

namespace tamberly {

class PosixFileWriter final : public FileWriter
{
public:
    void replaceFile(const std::filesystem::path& target, std::span<const unsigned char> bytes) override;
};

} // namespace tamberly
