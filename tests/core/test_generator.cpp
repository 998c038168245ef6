/*
 * Checks how random draws become passwords, using a scripted source in place of real randomness so
 * that every result can be worked out by hand. The first test covers the single pick that turns
 * one draw into one character of a pool. The second runs both generators over scripts of draws and
 * compares the text and the number of draws taken. That number matters as much as the text:
 * drawing in another order or amount gives other passwords from the same source.
 */
#include "fakes.h"
#include "password_generator.h"

#include <doctest/doctest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tamberly;
using tamberly::testing::ScriptedRandom;

namespace {

// The upper end of a draw, which is at least 0 and below 1. It must reach the last place of a pool
// and not run past it.
const float LargestBelowOne = std::nextafter(1.0f, 0.0f);

// Writes out long expected passwords: "er" 126 times is 252 characters.
std::u16string repeated(std::u16string_view piece, int times)
{
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST_CASE("pool pick: one draw gives the character at floor(r * n) + 1")
{
    struct Row
    {
        const char* name;
        std::u16string_view pool;
        float draw;
        char16_t character;
    };
    const Row rows[] = {
        {"consonant first", ConsonantPool, 0.0f, u'r'},
        {"consonant last", ConsonantPool, LargestBelowOne, u'm'},
        {"consonant boundary", ConsonantPool, 0.05f, u't'},
        {"vowel first", VowelPool, 0.0f, u'e'},
        {"vowel just below the last place", VowelPool, 0.85f, u'a'},
        {"vowel last is the hyphen", VowelPool, LargestBelowOne, u'-'},
        {"mixed first", MixedAlphabet, 0.0f, u'Q'},
        // 31.5 lies between places: the floor, not the nearest place.
        {"mixed middle", MixedAlphabet, 0.5f, u'd'},
        {"mixed last", MixedAlphabet, LargestBelowOne, u'9'},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // Wrapped into one-character strings so that a failed check prints the character and
            // not its code.
            CHECK(std::u16string(1, poolPick(row.pool, row.draw)) == std::u16string(1, row.character));
        }
    }
}

TEST_CASE("generators: exact passwords and draws from a scripted source")
{
    enum class Style { Euphonious, Mixed };
    // Vowel places: e y u i o a -; consonant places: r t q p l k j h w g f d s z x c v b n m.
    const float vowelO = 4.5f / 7;
    // The half aims at the middle of a place: 5.5 / 20 times 20 falls between 5 and 6 even with
    // float rounding, so the pick is surely the sixth consonant, "k". The other draws are built
    // alike.
    const float leadK = 5.5f / 20;
    const float consonantS = 12.5f / 20;
    const float vowelHyphen = 6.5f / 7;
    const float consonantB = 17.5f / 20;
    // The first pass draws vowel, leading consonant, consonant; later passes vowel, consonant.
    const std::vector<float> euphonious{vowelO, leadK, consonantS, vowelHyphen, consonantB,
                                        0.0f,   0.0f,  0.0f,       0.0f,        0.0f};
    // Mixed: Q, d, 9, q, +; the character drawn last stands first.
    const std::vector<float> mixed{0.0f, 0.5f, LargestBelowOne, 1.5f / 63, 52.5f / 63};

    struct Row
    {
        const char* name;
        Style style;
        int length;
        // The script starts over when it runs out. "mixed 8" uses its five draws and then the
        // first three again: Q d 9 q + Q d 9, which read backwards gives "9dQ+q9dQ".
        std::vector<float> draws;
        std::u16string password;
        // A euphonious password of n characters takes 2n + 1 draws, 8 giving 17, which is more
        // than its text needs; a mixed one takes n. Length 0 draws nothing in either style.
        std::size_t drawsTaken;
    };
    // The first consonant is shown as a capital, so "k" appears as "K". For 254 the expected text
    // is the capital, 126 pairs and a last vowel: 1 + 252 + 1.
    const Row rows[] = {
        {"euphonious 0", Style::Euphonious, 0, euphonious, u"", 0},
        {"euphonious 1: the leading consonant alone", Style::Euphonious, 1, euphonious, u"K", 3},
        {"euphonious 2", Style::Euphonious, 2, euphonious, u"Ko", 5},
        {"euphonious 3", Style::Euphonious, 3, euphonious, u"Kos", 7},
        {"euphonious 8", Style::Euphonious, 8, euphonious, u"Kos-bere", 17},
        {"euphonious 254, first places",
         Style::Euphonious,
         254,
         {0.0f},
         u"R" + repeated(u"er", 126) + u"e",
         509},
        {"euphonious 254, last places",
         Style::Euphonious,
         254,
         {LargestBelowOne},
         u"M" + repeated(u"-m", 126) + u"-",
         509},
        {"mixed 0", Style::Mixed, 0, mixed, u"", 0},
        {"mixed 1", Style::Mixed, 1, mixed, u"Q", 1},
        {"mixed 2", Style::Mixed, 2, mixed, u"dQ", 2},
        {"mixed 5", Style::Mixed, 5, mixed, u"+q9dQ", 5},
        {"mixed 8", Style::Mixed, 8, mixed, u"9dQ+q9dQ", 8},
        {"mixed 254, first place", Style::Mixed, 254, {0.0f}, std::u16string(254, u'Q'), 254},
        {"mixed 254, last place", Style::Mixed, 254, {LargestBelowOne}, std::u16string(254, u'9'), 254},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            ScriptedRandom random;
            random.setScript(row.draws);
            const auto length = static_cast<std::uint8_t>(row.length);
            const SecretString password = row.style == Style::Euphonious
                                                ? euphoniousPassword(length, random)
                                                : mixedPassword(length, random);
            // The generator returns a secret text; it is copied into an ordinary string here so
            // that the check can compare and print it.
            CHECK(testing::plain(password) == row.password);
            CHECK(random.draws() == row.drawsTaken);
            // Only the ticker reseeds.
            CHECK(random.reseeds() == 0);
        }
    }
}
