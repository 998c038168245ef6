// The blocks freed last into the process's heap are wiped once the first secret is made, the blocks in
// use and the heap itself left whole: what the system's libraries freed unwiped a moment ago is gone.
#include <doctest/doctest.h>

#include "heap_wipe_win.h"
#include "wiping.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Secret = "Zq7+Wx3-Kp9+Mn5-Rt2+Vb8-Hj4+Lf6-Dc1+Sg0-";

// Whether eight characters of the secret stand anywhere in the bytes.
bool holdsSecret(const volatile unsigned char* bytes, std::size_t size)
{
    for (std::size_t at = 0; at + 8 <= size; ++at) {
        for (std::size_t start = 0; start + 8 <= Secret.size(); ++start) {
            std::size_t same = 0;
            while (same < 8 && bytes[at + same] == static_cast<unsigned char>(Secret[start + same]))
                ++same;
            if (same == 8)
                return true;
        }
    }
    return false;
}

void fill(void* block, std::size_t size)
{
    auto* bytes = static_cast<char*>(block);
    for (std::size_t at = 0; at < size; at += Secret.size())
        std::memcpy(bytes + at, Secret.data(), std::min(Secret.size(), size - at));
}

} // namespace

// The first case in the file, so it runs while nothing has armed the wiping yet.
TEST_CASE("the heap's freed blocks are taken back only once the first secret is made")
{
    struct Row
    {
        const char* name;
        bool armed;
    };
    // In this order: the wiping, once on, stays on.
    for (const Row row : {Row{"before the first secret", false}, Row{"after it", true}}) {
        INFO(std::string(row.name));
        const HANDLE heap = GetProcessHeap();
        constexpr std::size_t Size = 200;
        void* data = HeapAlloc(heap, 0, Size);
        void* neighbour = HeapAlloc(heap, 0, Size);
        REQUIRE(data);
        REQUIRE(neighbour);
        if (row.armed)
            tamberly::armWiping();
        fill(data, Size);
        HeapFree(heap, 0, data);
        tamberly::wipeFreeHeapBlocks();
        // The heap's links stay at the block's two ends.
        CHECK(holdsSecret(static_cast<const volatile unsigned char*>(data) + 16, Size - 32) == !row.armed);
        HeapFree(heap, 0, neighbour);
    }
}

TEST_CASE("the heap's blocks freed last are wiped, the blocks in use kept")
{
    tamberly::armWiping();
    struct Row
    {
        const char* name;
        std::size_t from;
        std::size_t to;
        std::size_t step;
    };
    // A line's copy and its analysis are small; a whole text's larger.
    for (const Row row : {Row{"small blocks", 56, 1000, 40}, Row{"larger blocks", 1100, 6000, 700}}) {
        SUBCASE(row.name)
        {
            const HANDLE heap = GetProcessHeap();
            struct Block
            {
                void* data;
                std::size_t size;
            };
            std::vector<Block> blocks;
            for (std::size_t size = row.from; size < row.to; size += row.step) {
                void* data = HeapAlloc(heap, 0, size);
                REQUIRE(data);
                fill(data, size);
                blocks.push_back({data, size});
            }
            // Every other block freed, so none merges with its neighbour.
            for (std::size_t i = 0; i < blocks.size(); i += 2)
                HeapFree(heap, 0, blocks[i].data);
            tamberly::wipeFreeHeapBlocks();
            CHECK(HeapValidate(heap, 0, nullptr));
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                CAPTURE(blocks[i].size);
                const auto* bytes = static_cast<const volatile unsigned char*>(blocks[i].data);
                if (i % 2 == 0) {
                    // The heap's links stay at the block's two ends.
                    CHECK_FALSE(holdsSecret(bytes + 16, blocks[i].size - 32));
                } else {
                    CHECK(holdsSecret(bytes, blocks[i].size));
                    HeapFree(heap, 0, blocks[i].data);
                }
            }
            CHECK(HeapValidate(heap, 0, nullptr));
        }
    }
}
