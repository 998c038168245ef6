// A program on the wiping heap run with another allocator loaded ahead of glibc's (the test sets
// LD_PRELOAD): the blocks are that allocator's, so free and realloc must hand them back to it. Handing
// them to glibc corrupts the heap, which the debugging allocator stops the program for.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main()
{
    std::vector<void*> blocks;
    int lost = 0;
    for (std::size_t i = 0; i < 200; ++i) {
        const std::size_t size = 16 + i * 37;
        void* block = std::malloc(size);
        std::memset(block, 'x', size);
        auto* grown = static_cast<unsigned char*>(std::realloc(block, size + 64 + i * 91));
        lost += grown == nullptr || grown[size - 1] != 'x';
        blocks.push_back(grown);
    }
    for (void* block : blocks)
        std::free(block);
    const std::string large(100000, 'y');
    if (lost != 0 || large.back() != 'y') {
        std::fprintf(stderr, "%d blocks lost their contents\n", lost);
        return 1;
    }
    return 0;
}
