#pragma once

#include "locked_memory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tamberly {

class RandomSource;

inline constexpr std::u16string_view ConsonantPool = u"rtqplkjhwgfdszxcvbnm";
inline constexpr std::u16string_view VowelPool = u"eyuioa-";
inline constexpr std::u16string_view MixedAlphabet =
    u"QqWweErRtTyYuUiIOpPlLkKjJhHgGfFdDsSaAzZxXcCvVbBnNmM-+0123456789";

// One draw picks the character at place floor(r * n) + 1 of the pool (1-based). The product, formed
// in double precision, is exact and not negative, so truncation is the floor.
inline char16_t poolPick(std::u16string_view pool, float draw)
{
    return pool[static_cast<std::size_t>(static_cast<double>(draw) * static_cast<double>(pool.size()))];
}

// The pools hold Latin letters only, so upper case is a fixed offset.
constexpr char16_t upperCase(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// An upper-case consonant, then vowel and consonant alternately; takes 2 * length + 1 draws
// (none for length 0). The leading consonant is drawn after the vowel that follows it.
SecretString euphoniousPassword(std::uint8_t length, RandomSource& random);

// Characters of the mixed alphabet, each new one put in front; takes length draws.
SecretString mixedPassword(std::uint8_t length, RandomSource& random);

} // namespace tamberly
