// The locked arena's blocks: handed out once made at start, wiped when given back.

#include "locked_memory.h"

#include "secret_text.h"

namespace tamberly {

namespace {

// Hands out blocks of whole granules from one mapped region and wipes them on return. A bitset
// under a mutex marks the granules in use: tryAllocate looks for a free run in it, and release
// clears the bits again. No size is stored with a block, so a caller must give back the size it
// asked for. allocateSecret turns to the heap when the arena has no room, and releaseSecret tells
// the two kinds apart by address.
std::size_t granulesFor(std::size_t size)
{
    return size == 0 ? 1 : (size + LockedArena::Granule - 1) / LockedArena::Granule;
}

} // namespace

void wipeUnusedStack() noexcept
{
    // Far more than the toolkit's calls for one event go down; well inside any thread's stack.
    constexpr std::size_t Depth = 64 * 1024;
    unsigned char below[Depth];
    wipeMemory(below, sizeof below);
}

LockedArena& LockedArena::instance()
{
    static LockedArena arena(Size);
    return arena;
}

LockedArena::LockedArena(std::size_t size) : m_pages(mapLockedPages(size))
{
    if (m_pages.data)
        m_granules = std::min(size, m_pages.size) / Granule;
    // The bitset has MaxGranules bits, so a larger region must not be indexed past them.
    if (m_granules > MaxGranules)
        m_granules = MaxGranules;
}

LockedArena::~LockedArena()
{
    if (m_pages.data) {
        wipeMemory(m_pages.data, m_pages.size);
        unmapLockedPages(m_pages);
    }
}

void* LockedArena::allocate(std::size_t size)
{
    void* block = tryAllocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* LockedArena::tryAllocate(std::size_t size) noexcept
{
    // Tested before rounding up, so a huge size cannot overflow the sum in granulesFor. Without
    // pages m_granules is 0 and every request ends in null.
    if (size > m_granules * Granule)
        return nullptr;
    const std::size_t wanted = granulesFor(size);
    const std::lock_guard lock(m_mutex);
    // First fit: the arena holds a handful of blocks at a time.
    std::size_t run = 0;
    for (std::size_t granule = 0; granule < m_granules; ++granule) {
        run = m_used[granule] ? 0 : run + 1;
        if (run == wanted) {
            // A run of 3 that ends at granule 7 starts at 5.
            const std::size_t first = granule + 1 - wanted;
            for (std::size_t taken = first; taken <= granule; ++taken)
                m_used.set(taken);
            return m_pages.data + first * Granule;
        }
    }
    return nullptr;
}

void LockedArena::release(void* data, std::size_t size) noexcept
{
    if (!data)
        return;
    const std::size_t granules = granulesFor(size);
    // Wiped while the bits are still set, so no other thread can be given the block meanwhile.
    // Whole granules are wiped: 20 bytes clear 32.
    wipeMemory(data, granules * Granule);
    const std::size_t first =
        static_cast<std::size_t>(static_cast<std::byte*>(data) - m_pages.data) / Granule;
    const std::lock_guard lock(m_mutex);
    for (std::size_t granule = first; granule < first + granules && granule < m_granules; ++granule)
        m_used.reset(granule);
}

void* allocateSecret(std::size_t size)
{
    if (void* block = LockedArena::instance().tryAllocate(size))
        return block;
    return ::operator new(size);
}

void releaseSecret(void* data, std::size_t size) noexcept
{
    LockedArena& arena = LockedArena::instance();
    // Null goes to the arena too, whose release returns at once.
    if (!data || arena.contains(data)) {
        arena.release(data, size);
        return;
    }
    wipeMemory(data, size);
    ::operator delete(data);
}

bool LockedArena::contains(const void* address) const noexcept
{
    const auto* byte = static_cast<const std::byte*>(address);
    return m_pages.data && byte >= m_pages.data && byte < m_pages.data + m_granules * Granule;
}

std::size_t LockedArena::used() const noexcept
{
    const std::lock_guard lock(m_mutex);
    return m_used.count() * Granule;
}

} // namespace tamberly
