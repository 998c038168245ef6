// The process heap's recently freed small blocks taken back zeroed and freed again.

#include "heap_wipe_win.h"

#include "wiping_armed.h"

#include <windows.h>

#include <cstddef>

namespace tamberly {

namespace {

// The sizes a line of the password's text and its analysis take, and how many freed blocks of each
// are taken back.
struct SizeRange
{
    std::size_t from;
    std::size_t to;
    std::size_t step;
    std::size_t blocks;
};
constexpr SizeRange Ranges[] = {{16, 1024, 16, 64}, {1024, 8192, 256, 16}};
constexpr std::size_t MostBlocks = 64;

void retake(HANDLE heap, std::size_t size, std::size_t count) noexcept
{
    void* taken[MostBlocks];
    std::size_t made = 0;
    for (; made < count; ++made) {
        taken[made] = HeapAlloc(heap, HEAP_ZERO_MEMORY, size);
        if (!taken[made])
            break;
    }
    while (made > 0)
        HeapFree(heap, 0, taken[--made]);
}

} // namespace

void wipeFreeHeapBlocks() noexcept
{
    // Nothing freed before the first password held one.
    if (!wipingArmed())
        return;
    const HANDLE heap = GetProcessHeap();
    for (const SizeRange& range : Ranges) {
        for (std::size_t size = range.from; size < range.to; size += range.step)
            retake(heap, size, range.blocks);
    }
}

} // namespace tamberly
