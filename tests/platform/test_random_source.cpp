// Tests of the random source on both systems.

#include "password_generator.h"
#include "random_length.h"
#include "system_random_source.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

using namespace tamberly;

namespace {

// The next count draws, one call each or in one bulk call.
std::vector<float> drawn(SystemRandomSource& random, std::size_t count, bool bulk)
{
    // Both ways fill the places in the order of drawing, so results can be compared place by place
    // whichever way they were drawn.
    std::vector<float> values(count);
    if (bulk)
        random.drawMany(values.data(), count);
    else
        for (float& value : values)
            value = random.draw();
    return values;
}

// Exact comparison is right here, since a float holds a multiple of 2^-24 below 1 without
// rounding.
int samePlaces(const std::vector<float>& a, const std::vector<float>& b)
{
    int same = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        same += a[i] == b[i];
    return same;
}

} // namespace

TEST_CASE("the real source is fair through the pool pick")
{
    struct Row
    {
        const char* name;
        std::u16string_view pool;
        // Chi-square bound that a fair source exceeds with probability 1e-6 / 3.
        double bound;
        bool bulk;
    };
    const Row rows[] = {
        {"consonants, one draw at a time", ConsonantPool, 66.6, false},
        {"vowels, one draw at a time", VowelPool, 40.7, false},
        {"mixed alphabet, one draw at a time", MixedAlphabet, 133.9, false},
        {"consonants, in bulk", ConsonantPool, 66.6, true},
        {"vowels, in bulk", VowelPool, 40.7, true},
        {"mixed alphabet, in bulk", MixedAlphabet, 133.9, true},
    };
    // This is a multiple of DrawsPerReseed, 400 rounds of 500, so exactly this many picks are
    // made. The expected counts are worked out from it and would be wrong if the last round
    // overshot.
    constexpr int Picks = 200'000;
    // Reseeded as often as the ticker does between generations; in bulk a generation's draws
    // cross the refills of the keystream.
    constexpr std::size_t DrawsPerReseed = 500;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SystemRandomSource random;
            std::map<char16_t, int> counts;
            for (int done = 0; done < Picks; done += int(DrawsPerReseed)) {
                random.reseed();
                for (float draw : drawn(random, DrawsPerReseed, row.bulk))
                    ++counts[poolPick(row.pool, draw)];
            }
            // The map has an entry only for a character that was picked, so a missing one makes it
            // too small and a foreign one too large. This comes before the sum below, where
            // looking up a missing character would add it.
            CHECK(counts.size() == row.pool.size());
            const double expected = double(Picks) / double(row.pool.size());
            double chiSquare = 0;
            for (char16_t c : row.pool) {
                // Each character adds its squared distance from the expected count, divided by
                // that count. In a pool of 20, for example, 10,000 picks are expected, and a count
                // of 10,100 adds 100 * 100 / 10,000 = 1.
                const double d = counts[c] - expected;
                chiSquare += d * d / expected;
            }
            CAPTURE(chiSquare);
            CHECK(chiSquare < row.bound);
        }
    }
}

TEST_CASE("draws are 24 random bits in [0, 1)")
{
    struct Row
    {
        const char* name;
        bool bulk;
    };
    const Row rows[] = {{"one draw at a time", false}, {"in bulk", true}};
    constexpr std::size_t Draws = 100'000;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SystemRandomSource random;
            // The two start at the opposite ends of the range, so the first draws replace them.
            float least = 1.0f;
            float most = 0.0f;
            int outside = 0;
            int offGrid = 0;
            int odd = 0;
            for (float draw : drawn(random, Draws, row.bulk)) {
                outside += draw < 0.0f || draw >= 1.0f;
                // Scaling by a power of two is exact, so a draw made of 24 bits becomes a whole
                // number: 0.5 turns into 8,388,608. A fraction left over means finer steps than
                // 2^-24.
                const float grid = std::ldexp(draw, 24);
                offGrid += grid != std::floor(grid);
                // An odd number has the lowest of the 24 bits set, as 3 * 2^-24 becomes 3. A
                // source of only 23 bits would never count here.
                odd += std::fmod(grid, 2.0f) == 1.0f;
                least = std::min(least, draw);
                most = std::max(most, draw);
            }
            CHECK(outside == 0);
            CHECK(offGrid == 0);
            // The whole range is reached, and the lowest of the 24 bits is as random as the others.
            CHECK(least < 0.001f);
            // A fair source misses the top or bottom thousandth in 100,000 draws with a
            // probability of about e^-100.
            CHECK(most > 0.999f);
            const double oddShare = double(odd) / double(Draws);
            CAPTURE(oddShare);
            // The share of a fair source strays from one half by about 0.0016, so these limits lie
            // some thirty times that away.
            CHECK(oddShare > 0.45);
            CHECK(oddShare < 0.55);
        }
    }
}

TEST_CASE("streams do not repeat")
{
    struct Row
    {
        const char* name;
        bool reseedBetween;
        bool secondSource;
        bool firstBulk;
        bool secondBulk;
    };
    // Without a reseed or a second source, both runs come from one source, and the second must go
    // on where the first stopped. The mixed rows would catch bulk and single draws handing out the
    // same part of the stream.
    const Row rows[] = {
        {"a reseed starts another stream", true, false, false, false},
        {"two sources", false, true, false, false},
        {"bulk draws go on after single draws", false, false, false, true},
        {"bulk draws go on after bulk draws", false, false, true, true},
        {"single draws go on after bulk draws", false, false, true, false},
        {"a reseed after bulk draws", true, false, true, true},
    };
    // A thousand pairs give about 0.00006 chance matches, so the limit below leaves ample room,
    // while a repeated stream would match in all thousand places.
    constexpr std::size_t Draws = 1000;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SystemRandomSource random;
            SystemRandomSource other;
            const std::vector<float> first = drawn(random, Draws, row.firstBulk);
            if (row.reseedBetween)
                random.reseed();
            const std::vector<float> second = drawn(row.secondSource ? other : random, Draws, row.secondBulk);
            // Two independent 24-bit draws agree with probability 2^-24.
            CHECK(samePlaces(first, second) < 3);
        }
    }
}

TEST_CASE("real ticks give every random length, the two ends half as often")
{
    constexpr int Ticks = 1'000'000;
    SystemRandomSource random;
    std::array<int, 254> counts{};
    // The length is used as an index without a check, so nextRandomLength has to stay within 0 to
    // 253.
    for (int i = 0; i < Ticks; ++i)
        ++counts[nextRandomLength(random)];

    double chiSquare = 0;
    for (std::size_t length = 0; length < counts.size(); ++length) {
        CAPTURE(length);
        CHECK(counts[length] > 0);
        const bool end = length == 0 || length == counts.size() - 1;
        // The 252 inner lengths have a full share each and the two ends half a share, 253 shares
        // together. An inner length is thus expected about 3953 times in a million ticks, and an
        // end about 1976 times.
        const double expected = end ? Ticks / 506.0 : Ticks / 253.0;
        const double d = counts[length] - expected;
        chiSquare += d * d / expected;
    }
    // Each check fails for a fair source with probability below 1e-6 / 2.
    CAPTURE(chiSquare);
    // With 254 lengths and a fixed total there are 253 degrees of freedom, so a fair source gives
    // a sum near 253.
    CHECK(chiSquare < 378.7);
    // This is the average count of an inner length. The ends' average is divided by it next, which
    // gives about 0.5 when they come half as often and about 1 if they were as common as the rest.
    const double inner = (Ticks - counts.front() - counts.back()) / 252.0;
    const double endsRatio = (counts.front() + counts.back()) / (2.0 * inner);
    CAPTURE(endsRatio);
    // The two ends together come about 3953 times, give or take 63, which moves the ratio by about
    // 0.008. The limits are ten times that away.
    CHECK(endsRatio > 0.42);
    CHECK(endsRatio < 0.58);
}
