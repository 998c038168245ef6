// Tests of the random length.

#include "conversions.h"
#include "fakes.h"
#include "random_length.h"

#include <doctest/doctest.h>

#include <cmath>

using namespace tamberly;
using tamberly::testing::ScriptedRandom;

namespace {

// The draws next to a product of 253 * u: the product of a float and 253 is exact in double precision.
float drawJustBelow(double product)
{
    float draw = static_cast<float>(product / 253.0);
    while (253.0 * double(draw) >= product)
        draw = std::nextafter(draw, 0.0f);
    return draw;
}

float drawJustAbove(double product)
{
    float draw = static_cast<float>(product / 253.0);
    while (253.0 * double(draw) <= product)
        draw = std::nextafter(draw, 1.0f);
    return draw;
}

} // namespace

TEST_CASE("random length: 253 * u rounded half to even, 0 to 253")
{
    struct Row
    {
        const char* name;
        float draw;
        int length;
    };
    const Row rows[] = {
        {"draw 0", 0.0f, 0},
        {"just below 0.5", drawJustBelow(0.5), 0},
        {"just above 0.5", drawJustAbove(0.5), 1},
        {"just below 1.5", drawJustBelow(1.5), 1},
        {"just above 1.5", drawJustAbove(1.5), 2},
        // The one exact half a 24-bit draw can give: 253 * 0.5.
        {"draw 0.5 gives 126.5, to even", 0.5f, 126},
        {"just above 126.5", drawJustAbove(126.5), 127},
        {"just below 252.5", drawJustBelow(252.5), 252},
        {"just above 252.5", drawJustAbove(252.5), 253},
        {"largest draw below 1", std::nextafter(1.0f, 0.0f), 253},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(int(randomLengthFromDraw(row.draw)) == row.length);
        }
    }
}

TEST_CASE("random length: the other exact halves of the product go to the even neighbour")
{
    // No draw gives these products, but they bound the end values: 0.5 still counts to 0 and 252.5
    // to 252, so the two end values come half as often as the inner ones.
    struct Row
    {
        const char* name;
        double product;
        int length;
    };
    const Row rows[] = {
        {"0.5", 0.5, 0},
        {"1.5", 1.5, 2},
        {"252.5", 252.5, 252},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(int(toByte(row.product)) == row.length);
        }
    }
}

TEST_CASE("random length: each tick reseeds, then takes one draw")
{
    ScriptedRandom random;
    random.setScript({126.4f / 253, 126.6f / 253});
    CHECK(int(nextRandomLength(random)) == 126);
    CHECK(random.calls == "rd");
    CHECK(int(nextRandomLength(random)) == 127);
    CHECK(random.calls == "rdrd");
}
