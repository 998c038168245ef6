#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace tamberly {

class RandomSource;

inline constexpr QStringView ConsonantPool = u"rtqplkjhwgfdszxcvbnm";
inline constexpr QStringView VowelPool = u"eyuioa-";
inline constexpr QStringView MixedAlphabet =
    u"QqWweErRtTyYuUiIOpPlLkKjJhHgGfFdDsSaAzZxXcCvVbBnNmM-+0123456789";

// One draw picks the character at place floor(r * n) + 1 of the pool (1-based). The product, formed
// in double precision, is exact and not negative, so truncation is the floor.
inline QChar poolPick(QStringView pool, float draw)
{
    return pool[static_cast<qsizetype>(static_cast<double>(draw) * static_cast<double>(pool.size()))];
}

// An upper-case consonant, then vowel and consonant alternately; takes 2 * length + 1 draws
// (none for length 0). The leading consonant is drawn after the vowel that follows it.
QString euphoniousPassword(std::uint8_t length, RandomSource& random);

// Characters of the mixed alphabet, each new one put in front; takes length draws.
QString mixedPassword(std::uint8_t length, RandomSource& random);

} // namespace tamberly
