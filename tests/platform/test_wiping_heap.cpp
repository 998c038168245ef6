// The program's heap wipes what it gives back once the first secret is made: a block freed, a block
// realloc moved or shrank. The freed memory is looked at while glibc still keeps it in the process;
// its first four words hold the heap's own list pointers and its last word the free block's size.
#include <doctest/doctest.h>

#include "wiping.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t HeadWords = 4 * sizeof(void*);
constexpr std::size_t TailWord = sizeof(void*);

// Keeps the compiler from dropping stores into a block about to be freed, or reads of one freed.
void opaque(void* block)
{
    asm volatile("" : : "r"(block) : "memory");
}

// The same pointer as one the compiler cannot follow, for the faults the rows below make on purpose.
void* hidden(void* block)
{
    asm volatile("" : "+r"(block));
    return block;
}

void fillSecret(void* block, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>('A' + i % 26);
    opaque(block);
}

// How many bytes of [from, to) of the block are not zero; read in place, since anything this
// allocated could land in the freed block.
std::size_t leftOver(const void* block, std::size_t from, std::size_t to)
{
    opaque(const_cast<void*>(block));
    const auto* bytes = static_cast<const volatile unsigned char*>(block);
    std::size_t left = 0;
    for (std::size_t i = from; i < to; ++i)
        left += bytes[i] != 0;
    return left;
}

} // namespace

// The first case in the file, so it runs while nothing has armed the wiping yet.
TEST_CASE("the heap wipes nothing before the first secret is made, and every block after")
{
    struct Row
    {
        const char* name;
        bool armed;
    };
    // In this order: the wiping, once on, stays on.
    const Row rows[] = {{"before the first secret", false}, {"after it", true}};
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        // Made before the wiping starts, as the toolkit's blocks are, and written and freed after.
        void* block = std::malloc(512);
        REQUIRE(block);
        void* after = std::malloc(32);
        if (row.armed)
            tamberly::armWiping();
        const std::size_t usable = malloc_usable_size(block);
        fillSecret(block, usable);
        std::free(block);
        const std::size_t kept = row.armed ? 0 : usable - TailWord - HeadWords;
        CHECK(leftOver(block, HeadWords, usable - TailWord) == kept);
        std::free(after);
    }
}

TEST_CASE("a freed block holding a secret is zero afterwards")
{
    tamberly::armWiping();
    struct Row
    {
        const char* name;
        std::size_t size;
    };
    // Kept per thread, binned by size, merged into the heap's top: each of glibc's ways back.
    const Row rows[] = {{"a small block", 64}, {"a password's size", 512}, {"a large block", 48 * 1024}};
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            void* block = std::malloc(row.size);
            REQUIRE(block);
            // Keeps a large block from merging with the top, which glibc may give back to the system.
            void* after = std::malloc(32);
            const std::size_t usable = malloc_usable_size(block);
            fillSecret(block, usable);
            std::free(block);
            CHECK(leftOver(block, HeadWords, usable - TailWord) == 0);
            std::free(after);
        }
    }
}

TEST_CASE("realloc leaves nothing of a secret behind")
{
    tamberly::armWiping();
    SUBCASE("a block that moves")
    {
        void* block = std::malloc(64);
        // Takes the room after the block, so it cannot grow in place.
        void* neighbour = std::malloc(64);
        const std::size_t usable = malloc_usable_size(block);
        fillSecret(block, usable);
        void* moved = std::realloc(block, 4096);
        opaque(moved);
        REQUIRE(moved);
        REQUIRE(moved != block);
        CHECK(leftOver(block, HeadWords, usable - TailWord) == 0);
        CHECK(static_cast<unsigned char*>(moved)[usable - 1] == 'A' + (usable - 1) % 26);
        std::free(moved);
        std::free(neighbour);
    }
    SUBCASE("a block that shrinks")
    {
        auto* block = static_cast<unsigned char*>(std::malloc(1024));
        void* neighbour = std::malloc(64);
        const std::size_t usable = malloc_usable_size(block);
        fillSecret(block, usable);
        void* shrunk = std::realloc(block, 32);
        opaque(shrunk);
        REQUIRE(shrunk == block);
        // The part cut off becomes a free block of its own, its header and list pointers first.
        CHECK(leftOver(block, 128, usable - TailWord) == 0);
        CHECK(block[31] == 'A' + 31 % 26);
        std::free(shrunk);
        std::free(neighbour);
    }
}

TEST_CASE("glibc still stops a program that frees a block twice or a pointer it never gave")
{
    struct Row
    {
        const char* name;
        void (*fault)();
    };
    const Row rows[] = {
        {"a block freed twice",
         [] {
             void* block = std::malloc(64);
             void* again = hidden(block);
             std::free(block);
             std::free(again);
         }},
        {"a pointer into the middle of a block",
         [] {
             auto* block = static_cast<unsigned char*>(std::malloc(256));
             fillSecret(block, 256);
             std::free(hidden(block + 8));
         }},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const pid_t child = fork();
            REQUIRE(child >= 0);
            if (child == 0) {
                // The child dies of the signal itself, unreported: neither doctest's handlers nor
                // glibc's report clutter the output.
                std::signal(SIGABRT, SIG_DFL);
                std::signal(SIGSEGV, SIG_DFL);
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
                row.fault();
                _exit(0);
            }
            int status = 0;
            REQUIRE(waitpid(child, &status, 0) == child);
            INFO("status ", status);
            CHECK((WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT));
        }
    }
}
