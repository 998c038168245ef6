#include "password_generator.h"

#include "random_source.h"
#include "secret_text.h"

#include <array>

namespace tamberly {

SecretString euphoniousPassword(std::uint8_t length, RandomSource& random)
{
    if (length == 0)
        return {};
    // All draws at once, in the order of the picks: vowel, leading consonant, consonant in the first
    // pass, vowel and consonant in each further one.
    std::array<float, 2 * 255 + 1> draws;
    random.drawMany(draws.data(), 2 * std::size_t(length) + 1);
    const float* draw = draws.data();

    // Built in place: the leading consonant, then vowel and consonant per pass, cut to length.
    SecretString held(2 * std::size_t(length) + 1, u'\0');
    char16_t* out = held.data();
    for (int pass = 1; pass <= length; ++pass) {
        const char16_t vowel = poolPick(VowelPool, *draw++);
        if (pass == 1)
            *out++ = upperCase(poolPick(ConsonantPool, *draw++));
        *out++ = vowel;
        *out++ = poolPick(ConsonantPool, *draw++);
    }
    held.resize(length);
    // The draws would give the password away as well as its characters.
    wipeMemory(draws.data(), sizeof draws);
    return held;
}

SecretString mixedPassword(std::uint8_t length, RandomSource& random)
{
    // Filled from the back: the character drawn last stands first.
    std::array<float, 255> draws;
    random.drawMany(draws.data(), length);
    SecretString held(length, u'\0');
    for (int pass = 1; pass <= length; ++pass)
        held[std::size_t(length - pass)] = poolPick(MixedAlphabet, draws[std::size_t(pass - 1)]);
    wipeMemory(draws.data(), sizeof draws);
    return held;
}

} // namespace tamberly
