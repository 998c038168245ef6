// UTF-8 and UTF-16 conversions and the surrogate checks the core needs.

#pragma once

#include <string>
#include <string_view>

namespace tamberly {

// The two halves of a UTF-16 surrogate pair; either one alone is no character.
constexpr bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

constexpr bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Conversions at the edges, where a system speaks UTF-8. A malformed sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view bytes);
std::string toUtf8(std::u16string_view text);

} // namespace tamberly
