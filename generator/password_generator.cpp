#include "password_generator.h"

#include "random_source.h"

#include <array>

namespace tamberly {

QString euphoniousPassword(std::uint8_t length, RandomSource& random)
{
    if (length == 0)
        return {};
    // All draws at once, in the order of the picks: vowel, leading consonant, consonant in the first
    // pass, vowel and consonant in each further one.
    std::array<float, 2 * 255 + 1> draws;
    random.drawMany(draws.data(), 2 * std::size_t(length) + 1);
    const float* draw = draws.data();

    // Built in place: the leading consonant, then vowel and consonant per pass, cut to length.
    QString held(2 * length + 1, Qt::Uninitialized);
    QChar* out = held.data();
    for (int pass = 1; pass <= length; ++pass) {
        const QChar vowel = poolPick(VowelPool, *draw++);
        if (pass == 1)
            *out++ = poolPick(ConsonantPool, *draw++).toUpper();
        *out++ = vowel;
        *out++ = poolPick(ConsonantPool, *draw++);
    }
    held.truncate(length);
    return held;
}

QString mixedPassword(std::uint8_t length, RandomSource& random)
{
    // Filled from the back: the character drawn last stands first.
    std::array<float, 255> draws;
    random.drawMany(draws.data(), length);
    QString held(length, Qt::Uninitialized);
    QChar* out = held.data();
    for (int pass = 1; pass <= length; ++pass)
        out[length - pass] = poolPick(MixedAlphabet, draws[pass - 1]);
    return held;
}

} // namespace tamberly
