// Tests of reading numbers from the user's texts.

#include "conversions.h"
#include "readable.h"
#include "runtime_error.h"

#include <doctest/doctest.h>

#include <limits>
#include <optional>
#include <string>

using namespace tamberly;

namespace {

// Used in two ways: as the result expected from a text too large for a double, and as an input
// that the byte conversion must refuse.
const double Infinity = std::numeric_limits<double>::infinity();

} // namespace

// Blanks, tabs and line feeds are passed over wherever they stand, and reading stops at the first
// character that cannot continue the number. A text without a number gives 0 and no error, so the
// caller cannot tell "abc" from "0".
TEST_CASE("text to number: the number at the start of the text")
{
    struct Row
    {
        const char* name;
        std::u16string text;
        double number;
    };
    // In "1 e 2" the blanks drop out and 1e2 = 100 is read. In "7e-" no digit follows the
    // exponent, so the mark and its sign are ignored and 7 remains. A carriage return, unlike a
    // line feed, ends the number.
    const Row rows[] = {
        {"empty", u"", 0.0},
        {"blanks only", u"   ", 0.0},
        {"letters", u"abc", 0.0},
        {"sign alone", u"-", 0.0},
        {"integer", u"254", 254.0},
        {"trailing letters", u"12abc", 12.0},
        {"blanks inside", u" 1 2 ", 12.0},
        {"tab inside", u"1\t2", 12.0},
        {"line feed inside", u"1\n2", 12.0},
        {"carriage return ends", u"1\r2", 1.0},
        {"blank after the sign", u"- 5", -5.0},
        {"plus sign", u"+7", 7.0},
        {"fraction", u"254.5", 254.5},
        {"leading point", u".5", 0.5},
        {"second point ends", u"1.2.3", 1.2},
        {"comma ends", u"2,5", 2.0},
        {"exponent", u"-3.5e1x", -35.0},
        {"exponent with blanks", u"1 e 2", 100.0},
        {"upper-case exponent", u"2E2", 200.0},
        {"exponent mark without digits", u"7e", 7.0},
        {"exponent sign without digits", u"7e-", 7.0},
        {"overflow", u"1e400", Infinity},
        {"negative overflow", u"-1e400", -Infinity},
        {"long digit run overflows", std::u16string(400, u'9'), Infinity},
        {"underflow", u"1e-400", 0.0},
        {"fraction underflow", u"0." + std::u16string(400, u'0') + u"1", 0.0},
        {"fullwidth digit is no digit", u"\uFF11", 0.0},
        {"Cyrillic letters", u"восемь", 0.0},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // Compared exactly, without a tolerance: "1.2.3" must give the very double that the
            // literal 1.2 gives. This holds for the infinities too, as equal infinities compare
            // equal.
            CHECK(textToNumber(row.text) == row.number);
        }
    }
}

// Rounding comes before the range check. 255.4 rounds to 255 and passes; 255.5 lies halfway
// between 255 and 256, goes to the even 256 and overflows. Likewise -0.5 goes to 0 and passes,
// while -0.6 goes to -1.
TEST_CASE("byte conversion: nearest whole number, halves to even, overflow outside 0..255")
{
    struct Row
    {
        const char* name;
        double value;
        std::optional<int> byte; // none: an overflow
    };
    // The value that is not a number has a row of its own because it fails every ordered
    // comparison: a check written as "below 0 or above 255" would let it through.
    const Row rows[] = {
        {"zero", 0.0, 0},
        {"half to even zero", 0.5, 0},
        {"half to even two", 2.5, 2},
        {"half to even four", 3.5, 4},
        {"just above a half", 2.5000001, 3},
        {"just below a half", 3.4999999, 3},
        {"largest", 255.0, 255},
        {"rounds into range", 255.4, 255},
        {"rounds past range", 255.5, std::nullopt},
        {"small negative rounds to zero", -0.5, 0},
        {"negative", -0.6, std::nullopt},
        {"infinity", Infinity, std::nullopt},
        {"negative infinity", -Infinity, std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            if (row.byte)
                CHECK(int(toByte(row.value)) == *row.byte);
            else
                CHECK_THROWS_AS(toByte(row.value), OverflowError);
        }
    }
}
