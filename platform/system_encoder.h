#pragma once

#include "encoder.h"

namespace tamberly {

// The system's own converter: iconv on Linux, WideCharToMultiByte on Windows.
class SystemEncoder final : public Windows1251Encoder
{
public:
    std::optional<SecretBytes> encode(std::u16string_view text) override;
};

} // namespace tamberly
