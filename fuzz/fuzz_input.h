// The fuzzers' bytes as the core's UTF-16 texts.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tamberly::fuzzing {

// The fuzzer's bytes read as UTF-16 code units, two bytes each, so that every text, unpaired
// surrogates included, can be reached.
inline std::u16string utf16(const std::uint8_t* data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    return text;
}

} // namespace tamberly::fuzzing
