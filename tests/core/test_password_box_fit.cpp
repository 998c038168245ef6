// Tests of the password box's font size.

#include "password_box_fit.h"

#include <doctest/doctest.h>

#include <vector>

using namespace tamberly;

TEST_CASE("password box: the dialog font's size unless the password does not fit whole")
{
    struct Row
    {
        const char* name;
        int dialogSize;
        int largestFitting; // the password fits whole at this size and below
        int size;
    };
    const Row rows[] = {
        {"a short password keeps the dialog size", 11, 40, 11},
        {"fits exactly at the dialog size", 11, 11, 11},
        {"one size too big", 11, 10, 10},
        {"the longest widest password", 11, 8, 8},
        {"fits nowhere: the smallest size", 11, 0, 1},
        {"a dialog font of one pixel", 1, 0, 1},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            std::vector<int> asked;
            const int size = passwordFontSize(row.dialogSize, [&](int candidate) {
                asked.push_back(candidate);
                return candidate <= row.largestFitting;
            });
            CHECK(size == row.size);
            // Never larger than the dialog font, and the dialog font is tried first.
            for (const int candidate : asked)
                CHECK(candidate <= row.dialogSize);
            if (!asked.empty())
                CHECK(asked.front() == row.dialogSize);
        }
    }
}
