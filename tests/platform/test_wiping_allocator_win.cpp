// The program's blocks go back to the heap wiped once the first secret is made: what a freed block
// held is gone from it, and a string that grows leaves nothing in the block it moved out of. The heap
// keeps its own links at the start of a free block, so only what lies past them is looked at.
#include <doctest/doctest.h>

#include "wiping.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::u16string_view Secret = u"Zq7+Wx3-Kp9+Mn5-Rt2+Vb8-Hj4+Lf6-Dc1+Sg0-Zq7+Wx3-Kp9+Mn5-Rt2+Vb8-";
// Room for the heap's links in a free block, at its start and at its end.
constexpr std::size_t HeapLinks = 32;

// Whether the bytes past the heap's links still hold eight characters of the secret in a row. It
// allocates nothing, so the freed block is not handed out again while it is looked at.
bool holdsSecret(const volatile unsigned char* block, std::size_t size)
{
    const auto at = [&](std::size_t index) {
        return static_cast<char16_t>(block[2 * index] | block[2 * index + 1] << 8);
    };
    for (std::size_t start = 0; start + 8 <= Secret.size(); start += 8) {
        for (std::size_t index = HeapLinks / 2; index + 8 <= (size - HeapLinks) / 2; ++index) {
            std::size_t same = 0;
            while (same < 8 && at(index + same) == Secret[start + same])
                ++same;
            if (same == 8)
                return true;
        }
    }
    return false;
}

} // namespace

// The first case in the file, so it runs while nothing has armed the wiping yet.
TEST_CASE("nothing freed before the first secret is made is wiped, everything after")
{
    struct Row
    {
        const char* name;
        bool armed;
    };
    // In this order: the wiping, once on, stays on.
    for (const Row row : {Row{"before the first secret", false}, Row{"after it", true}}) {
        INFO(std::string(row.name));
        // Made before the wiping starts, as the window's strings are, and written and freed after.
        auto* text = new std::u16string;
        text->reserve(Secret.size());
        if (row.armed)
            tamberly::armWiping();
        text->assign(Secret);
        const auto* block = reinterpret_cast<const volatile unsigned char*>(text->data());
        const std::size_t size = Secret.size() * sizeof(char16_t);
        REQUIRE(holdsSecret(block, size));
        delete text;
        CHECK(holdsSecret(block, size) == !row.armed);
    }
}

TEST_CASE("a freed block holds nothing of what it held")
{
    tamberly::armWiping();
    struct Row
    {
        const char* name;
        bool grow;
    };
    for (const Row row : {Row{"freed", false}, Row{"moved out of by a growing string", true}}) {
        SUBCASE(row.name)
        {
            const volatile unsigned char* block = nullptr;
            std::size_t size = 0;
            {
                std::u16string text;
                text.reserve(Secret.size());
                text.assign(Secret);
                block = reinterpret_cast<const volatile unsigned char*>(text.data());
                size = Secret.size() * sizeof(char16_t);
                REQUIRE(holdsSecret(block, size));
                if (row.grow) {
                    text.append(4 * Secret.size(), u'x');
                    REQUIRE(static_cast<const void*>(text.data()) != const_cast<const unsigned char*>(block));
                }
            }
            CHECK_FALSE(holdsSecret(block, size));
        }
    }
}
