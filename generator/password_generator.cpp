#include "password_generator.h"

#include "random_source.h"

#include <cmath>

namespace tamberly {

QChar poolPick(QStringView pool, float draw)
{
    // The product of a float and a small count is exact in double precision.
    const double product = static_cast<double>(draw) * static_cast<double>(pool.size());
    return pool[static_cast<qsizetype>(std::floor(product))];
}

QChar poolPick(QStringView pool, RandomSource& random)
{
    return poolPick(pool, random.draw());
}

QString euphoniousPassword(std::uint8_t length, RandomSource& random)
{
    QString held;
    held.reserve(2 * length + 1);
    for (int pass = 1; pass <= length; ++pass) {
        const QChar vowel = poolPick(VowelPool, random);
        if (held.isEmpty())
            held = poolPick(ConsonantPool, random).toUpper();
        const QChar consonant = poolPick(ConsonantPool, random);
        held += vowel;
        held += consonant;
    }
    held.truncate(length);
    return held;
}

QString mixedPassword(std::uint8_t length, RandomSource& random)
{
    // Filled from the back: the character drawn last stands first.
    QString held(length, QChar());
    for (int pass = 1; pass <= length; ++pass)
        held[length - pass] = poolPick(MixedAlphabet, random);
    return held;
}

} // namespace tamberly
