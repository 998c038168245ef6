// Tests of the length rules.

#include "length_rules.h"
#include "readable.h"

#include <doctest/doctest.h>

#include <string>

using namespace tamberly;
using Kind = LengthDecision::Kind;

// The typed text is judged before the random length is looked at, so "300" is rejected even with
// random length on, while an empty text then passes.
TEST_CASE("length rules: prompt, rejection or the length in use")
{
    // The random length is 41 in every row: with random length on, an accepted text gives 42.
    struct Row
    {
        const char* name;
        std::u16string text;
        CheckValue randomCheck;
        Kind kind;
        int length; // only for Accept
    };
    // The range is checked before rounding: 254.5 would round to the even 254 and -0.4 to 0, yet
    // both are rejected, while 253.5 is in range and becomes 254. Grayed is neither of the other
    // two states: an empty text brings no prompt, and the random length is not used.
    const Row rows[] = {
        {"empty, random off", u"", CheckValue::Unchecked, Kind::Prompt, 0},
        {"empty, random on", u"", CheckValue::Checked, Kind::Accept, 42},
        {"empty, grayed: no prompt, reads as 0", u"", CheckValue::Grayed, Kind::Accept, 0},
        {"blanks only", u"   ", CheckValue::Unchecked, Kind::Accept, 0},
        {"zero", u"0", CheckValue::Unchecked, Kind::Accept, 0},
        {"letters", u"abc", CheckValue::Unchecked, Kind::Accept, 0},
        {"default", u"8", CheckValue::Unchecked, Kind::Accept, 8},
        {"largest", u"254", CheckValue::Unchecked, Kind::Accept, 254},
        {"one past largest", u"255", CheckValue::Unchecked, Kind::Reject, 0},
        {"negative", u"-1", CheckValue::Unchecked, Kind::Reject, 0},
        {"small negative", u"-0.4", CheckValue::Unchecked, Kind::Reject, 0},
        {"half past largest", u"254.5", CheckValue::Unchecked, Kind::Reject, 0},
        {"2.5 to even", u"2.5", CheckValue::Unchecked, Kind::Accept, 2},
        {"3.5 to even", u"3.5", CheckValue::Unchecked, Kind::Accept, 4},
        {"0.5 to even", u"0.5", CheckValue::Unchecked, Kind::Accept, 0},
        {"253.5 to even", u"253.5", CheckValue::Unchecked, Kind::Accept, 254},
        {"too large for a double", u"1e400", CheckValue::Unchecked, Kind::Reject, 0},
        {"blanks between digits", u" 1 2 ", CheckValue::Unchecked, Kind::Accept, 12},
        {"typed length ignored when random", u"8", CheckValue::Checked, Kind::Accept, 42},
        {"too long rejected when random", u"300", CheckValue::Checked, Kind::Reject, 0},
        {"negative rejected when random", u"-3", CheckValue::Checked, Kind::Reject, 0},
        {"grayed uses the typed length", u"8", CheckValue::Grayed, Kind::Accept, 8},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const LengthDecision decision = decideLength(row.text, row.randomCheck, 41);
            // Compared as numbers so that doctest can print both sides when they differ.
            CHECK(int(decision.kind) == int(row.kind));
            // For a prompt or a rejection the length has no meaning, so it is left unchecked.
            if (row.kind == Kind::Accept)
                CHECK(int(decision.length) == row.length);
        }
    }
}

TEST_CASE("rejection counter: the warning comes once, at the eighth")
{
    RejectionCounter counter;
    // The first seven rejections give no warning; the eighth call alone returns true.
    for (int i = 1; i <= 7; ++i)
        CHECK_FALSE(counter.countRejection());
    CHECK(counter.countRejection());
    CHECK_FALSE(counter.countRejection());
    // Counting goes on after the warning, which is why the ninth rejection is counted and yet
    // returns false.
    CHECK(counter.count() == 9);
}

TEST_CASE("rejection counter: stops at its 16-bit ceiling")
{
    RejectionCounter counter;
    int warnings = 0;
    // 40,000 calls go 7,233 past the ceiling, and these must leave the count at 32767 and not wrap
    // it to a negative number. Each true adds 1 to the sum, so the sum is the number of warnings.
    for (int i = 0; i < 40'000; ++i)
        warnings += counter.countRejection();
    CHECK(warnings == 1);
    CHECK(counter.count() == 32767);
}
