// The locked arena: a small region kept in RAM and out of core dumps, for every copy of a password.

#pragma once

#include <bitset>
#include <cstddef>
#include <limits>
#include <mutex>
#include <new>
#include <string>

namespace tamberly {

// Pages the system keeps in RAM (never in swap or a hibernation image) and leaves out of core dumps,
// as far as it grants them. Each system provides these (platform/locked_memory_*.cpp).
struct LockedPages
{
    std::byte* data = nullptr;
    std::size_t size = 0;
    bool locked = false;
    bool excludedFromDumps = false;
};

// Maps size bytes, rounded up to whole pages, zeroed, and locks them; data is null when the system
// gives no memory at all. Pages it maps but will not lock come back with locked false.
LockedPages mapLockedPages(std::size_t size) noexcept;
void unmapLockedPages(const LockedPages& pages) noexcept;

// What the system says now of the page that holds the address: the check that a copy is where it
// should be.
struct PageState
{
    bool locked = false;
    bool excludedFromDumps = false;
};
PageState pageState(const void* address);

// The one small arena the program keeps every copy of a password in while it is shown. Its pages are
// mapped and locked once, at start, so a password never reaches swap, and every block is wiped when it
// is released, so a password leaves nothing behind in it.
class LockedArena
{
public:
    static constexpr std::size_t Size = 64 * 1024;
    static constexpr std::size_t Granule = 16;

    // The program's arena; main makes it before any password exists.
    static LockedArena& instance();

    explicit LockedArena(std::size_t size);
    ~LockedArena();
    LockedArena(const LockedArena&) = delete;
    LockedArena& operator=(const LockedArena&) = delete;

    // A block of at least the given size, aligned for any type. Throws std::bad_alloc when the arena
    // has no room left.
    void* allocate(std::size_t size);
    // The same, or null when the arena has no room left.
    void* tryAllocate(std::size_t size) noexcept;
    // Wipes the block, then gives it back; size is the size it was allocated with.
    void release(void* data, std::size_t size) noexcept;

    bool contains(const void* address) const noexcept;
    bool locked() const noexcept { return m_pages.locked; }
    bool excludedFromDumps() const noexcept { return m_pages.excludedFromDumps; }
    // Bytes handed out and not yet released, counted in whole granules.
    std::size_t used() const noexcept;

private:
    static constexpr std::size_t MaxGranules = Size / Granule;

    LockedPages m_pages;
    std::size_t m_granules = 0;
    mutable std::mutex m_mutex;
    // One bit per granule in use.
    std::bitset<MaxGranules> m_used;
};

// Wipes the part of the thread's stack the calls below this one have used and left: a library that
// copied a password into a buffer on its stack leaves it there until a later call overwrites it.
// Called from where the event loop called in, it reaches what that event's handling put there.
void wipeUnusedStack() noexcept;

// A block for a secret from the program's arena, or, when the arena cannot hold it (a pasted purpose
// far longer than any password shares the file line), from the ordinary heap: a save must not fail on
// a long text. Either way the block is wiped when it is released.
void* allocateSecret(std::size_t size);
void releaseSecret(void* data, std::size_t size) noexcept;

// A standard allocator over the program's arena, so a container's every buffer is locked and is wiped
// when the container lets it go, a buffer it outgrew included.
template <class T> struct LockedAllocator
{
    using value_type = T;

    LockedAllocator() noexcept = default;
    template <class U> LockedAllocator(const LockedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocateSecret(n * sizeof(T)));
    }
    void deallocate(T* data, std::size_t n) noexcept { releaseSecret(data, n * sizeof(T)); }

    template <class U> bool operator==(const LockedAllocator<U>&) const noexcept { return true; }
};

// A password's text and its file line's bytes while the program holds them. A string of up to a few
// characters lives inside the object itself (its short-string buffer), which holds no piece long
// enough to matter; every longer one lives in the arena.
using SecretString = std::basic_string<char16_t, std::char_traits<char16_t>, LockedAllocator<char16_t>>;
using SecretBytes = std::basic_string<char, std::char_traits<char>, LockedAllocator<char>>;

} // namespace tamberly
