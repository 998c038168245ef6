// The locked arena as the system gives it: its pages stay in RAM and out of core dumps, and what it
// held is gone once it is released.
#include <doctest/doctest.h>

#include "locked_memory.h"
#include "secret_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#ifdef _WIN32
#include "fixtures_win.h"
#endif

namespace {

// These 40 characters take 80 bytes as UTF-16. None of them is zero, so even one character left
// behind gives allZero a byte to find.
constexpr std::u16string_view Secret = u"Zq7+Wx3-Kp9+Mn5-Rt2+Vb8-Hj4+Lf6-Dc1+Sg0-";

// The size is in bytes, so callers multiply characters by sizeof(char16_t). An empty range counts
// as zero.
bool allZero(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::all_of(bytes, bytes + size, [](unsigned char byte) { return byte == 0; });
}

// Windows leaves a block out of error reports' dumps from Windows 10 1703 on; Wine has no such call.
bool systemExcludesFromDumps()
{
#ifdef _WIN32
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    // The function is looked up by name at run time because linking to it directly would keep the
    // test program from starting on a system that lacks it.
    return kernel && GetProcAddress(kernel, "WerRegisterExcludedMemoryBlock");
#else
    return true;
#endif
}

// Wine locks the pages but tells no page's lock (test_locked_memory_win.cpp counts them there).
bool systemTellsLocks()
{
#ifdef _WIN32
    // The answer feeds an equality check, so under Wine the arena's rows expect the page to be
    // reported as not locked.
    return !tamberly::testing::runsUnderWine();
#else
    return true;
#endif
}

} // namespace

TEST_CASE("the arena's memory is locked and left out of dumps, other memory is not")
{
    auto heap = std::make_unique<char[]>(4096);
    tamberly::SecretText text;
    text = Secret;
    struct Row
    {
        const char* name;
        const void* address;
        bool inArena;
    };
    // Each row keeps a bare address, so the text is filled before its buffer's address is taken,
    // and it is not changed while the rows are in use.
    const Row rows[] = {
        {"a block of the program's arena", tamberly::LockedArena::instance().allocate(64), true},
        {"a secret text's buffer", text.data(), true},
        {"a heap block", heap.get(), false},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK(tamberly::LockedArena::instance().contains(row.address) == row.inArena);
            const tamberly::PageState state = tamberly::pageState(row.address);
            CHECK(state.locked == (row.inArena && systemTellsLocks()));
            CHECK(state.excludedFromDumps == (row.inArena && systemExcludesFromDumps()));
        }
    }
    // doctest runs the whole body again for each subcase, so the first row allocates a new block
    // each time. Giving it back here, with the same 64 bytes, keeps the shared arena from filling
    // up pass by pass.
    tamberly::LockedArena::instance().release(const_cast<void*>(rows[0].address), 64);
}

TEST_CASE("what the arena held is wiped when it is released")
{
    tamberly::LockedArena& arena = tamberly::LockedArena::instance();
    // The arena is shared by the whole program, so its use is compared with this starting figure
    // and not with zero.
    const std::size_t usedBefore = arena.used();
    SUBCASE("a block given back")
    {
        void* block = arena.allocate(Secret.size() * sizeof(char16_t));
        std::memcpy(block, Secret.data(), Secret.size() * sizeof(char16_t));
        arena.release(block, Secret.size() * sizeof(char16_t));
        // The arena's pages stay mapped, so the released block can still be looked at.
        CHECK(allZero(block, Secret.size() * sizeof(char16_t)));
    }
    SUBCASE("the buffer a secret string outgrew")
    {
        tamberly::SecretString text(Secret);
        const char16_t* outgrown = text.data();
        text.reserve(4 * Secret.size());
        // Had the string kept its buffer, the next check would look at live text and not at the
        // memory left behind.
        REQUIRE(text.data() != outgrown);
        CHECK(allZero(outgrown, Secret.size() * sizeof(char16_t)));
        CHECK(text == Secret);
    }
    SUBCASE("a secret text cleared")
    {
        tamberly::SecretText text;
        text = Secret;
        text.clear();
        // The whole buffer is checked, not the text, which is empty after clear and would show
        // nothing.
        CHECK(allZero(text.buffer().data(), text.buffer().size() * sizeof(char16_t)));
    }
    // The subcase's own objects are destroyed by now, so their blocks must already be back in the
    // arena.
    CHECK(arena.used() == usedBefore);
}

TEST_CASE("a full arena refuses a block until one is released")
{
    tamberly::LockedArena arena(4096);
    void* whole = arena.allocate(4096);
    CHECK(arena.contains(whole));
    // The first block takes the full capacity, so even one byte more has to fail.
    CHECK_THROWS_AS(arena.allocate(1), std::bad_alloc);
    arena.release(whole, 4096);
    void* again = arena.allocate(2048);
    // Two halves of 2048 bytes fill the 4096 again, which shows that the released block can be
    // split and that no part of it was lost.
    void* second = arena.allocate(2048);
    CHECK(again != second);
    CHECK(arena.used() == 4096);
    arena.release(again, 2048);
    arena.release(second, 2048);
}

TEST_CASE("a secret text given its own text keeps it, and wipes what falls past its end")
{
    struct Row
    {
        const char* name;
        std::size_t offset;
        std::size_t size;
    };
    const Row rows[] = {
        {"the whole text", 0, Secret.size()},
        {"its start", 0, 10},
        {"its end", 10, Secret.size() - 10},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            tamberly::SecretText text;
            text = Secret;
            // The view on the right points into the text's own buffer, so the assignment must not
            // wipe before it has copied. For the row "its end", 30 characters move from place 10
            // to place 0, source and target overlap, and the old characters at places 30 to 39
            // must be wiped.
            text = text.text().substr(row.offset, row.size);
            CHECK(text.text() == Secret.substr(row.offset, row.size));
            const std::u16string_view buffer = text.buffer();
            // Past the end: the terminator, then what the longer text held.
            CHECK(allZero(buffer.data() + row.size, (buffer.size() - row.size) * sizeof(char16_t)));
        }
    }
}
