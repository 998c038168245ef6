#pragma once

#include "locked_memory.h"

#include <optional>
#include <string>
#include <string_view>

namespace tamberly {

// The system's converter to Windows-1251, the code page of the password file.
class Windows1251Encoder
{
public:
    virtual ~Windows1251Encoder() = default;
    // One byte per character; nothing when a character has no Windows-1251 form, so nothing is
    // silently changed. The bytes are in the locked arena: they may be a password's.
    virtual std::optional<SecretBytes> encode(std::u16string_view text) = 0;
};

} // namespace tamberly
