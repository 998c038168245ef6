// Every heap block the program and its libraries give back once the first password exists is wiped
// first, so a password that passed through the toolkit, the X connection or the accessibility bridge
// does not wait in freed memory until the block is reused. Before then no block held one, and start-up
// frees at glibc's own cost. glibc's own functions do the rest; this replaces free and realloc for
// the whole process, the libraries included. The sanitizers bring their own allocator, so their
// builds leave this out. An allocator loaded ahead of glibc's (LD_PRELOAD of jemalloc, tcmalloc or
// glibc's own debugging heap) owns the blocks instead: they are handed to its free and realloc as
// they are, since wiping them would need its idea of a block's size.
#include "wiping_armed.h"

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {

void __libc_free(void* block);
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

namespace {

using FreeFunction = void (*)(void*);
using ReallocFunction = void* (*)(void*, std::size_t);

enum class Heap { Unknown, Looking, Glibc, Foreign };

std::atomic<Heap> heap{Heap::Unknown};
FreeFunction foreignFree = nullptr;
ReallocFunction foreignRealloc = nullptr;

// The glibc version the allocation functions were first defined under, which an allocator that
// stands in for glibc's may define them under alone.
#if defined(__x86_64__)
constexpr const char* BaseVersion = "GLIBC_2.2.5";
#elif defined(__aarch64__)
constexpr const char* BaseVersion = "GLIBC_2.17";
#else
constexpr const char* BaseVersion = "GLIBC_2.0";
#endif

// The function of that name in the libraries after this program: the loaded allocator's. Asked for
// by glibc's version first, which also finds a definition that has no version at all.
void* nextDefinition(const char* name) noexcept
{
    if (void* versioned = dlvsym(RTLD_NEXT, name, BaseVersion))
        return versioned;
    return dlsym(RTLD_NEXT, name);
}

// Whose heap the process runs on, found once. dlsym may allocate and free on its way: such a call
// comes back here while the answer is still Looking.
Heap whoseHeap() noexcept
{
    const Heap known = heap.load(std::memory_order_acquire);
    if (known != Heap::Unknown)
        return known;
    Heap expected = Heap::Unknown;
    if (!heap.compare_exchange_strong(expected, Heap::Looking, std::memory_order_acq_rel))
        return expected;
    // The malloc this program was linked to call, read through a volatile so that the comparison is
    // made at run time. dlsym would not tell: glibc's debugging heap defines its functions under a
    // hidden version, which a lookup by name alone passes over.
    void* (*volatile linked)(std::size_t) = &malloc;
    void* (*volatile glibc)(std::size_t) = &__libc_malloc;
    Heap found = Heap::Glibc;
    if (linked != glibc) {
        foreignFree = reinterpret_cast<FreeFunction>(nextDefinition("free"));
        foreignRealloc = reinterpret_cast<ReallocFunction>(nextDefinition("realloc"));
        found = Heap::Foreign;
    }
    heap.store(found, std::memory_order_release);
    return found;
}

// Found before main, while the process has one thread; a library's constructor that frees earlier
// finds it on the way.
[[gnu::constructor]] void findHeap()
{
    whoseHeap();
}

// A block glibc mapped on its own: freeing it unmaps its pages, which leaves nothing to read. Bit 1
// of the size word just before the block marks it.
bool mappedAlone(void* block)
{
    std::size_t size = 0;
    std::memcpy(&size, static_cast<char*>(block) - sizeof size, sizeof size);
    return (size & 2) != 0;
}

// A block as glibc hands them out: 16-byte aligned, its size word a whole number of 16 bytes within
// what glibc's heap makes without mapping a block alone (twice its largest threshold for that). A
// pointer it never gave, or one whose block is long gone, is not wiped: the write would land in
// whatever lies there, and glibc, given it unwiped, reports the fault and stops the program.
bool plausible(void* block)
{
    constexpr std::size_t LargestChunk = 64 * 1024 * 1024;
    if (reinterpret_cast<std::uintptr_t>(block) % 16 != 0)
        return false;
    std::size_t size = 0;
    std::memcpy(&size, static_cast<char*>(block) - sizeof size, sizeof size);
    const std::size_t chunk = size & ~std::size_t{7};
    return (size & 2) != 0 || (chunk >= 32 && chunk % 16 == 0 && chunk <= LargestChunk);
}

// Wipes a block about to be freed, all but its second word: glibc marks a block it keeps per thread
// there, and finding the mark on a block given back again is how it tells a double free. Eight bytes
// hold no piece long enough to matter.
void wipeFreed(void* block, std::size_t usable)
{
    auto* bytes = static_cast<char*>(block);
    constexpr std::size_t Word = sizeof(void*);
    explicit_bzero(bytes, Word);
    if (usable > 2 * Word)
        explicit_bzero(bytes + 2 * Word, usable - 2 * Word);
}

} // namespace

void free(void* block) noexcept
{
    if (!block)
        return;
    switch (whoseHeap()) {
    case Heap::Glibc:
        break;
    case Heap::Foreign:
        if (foreignFree)
            foreignFree(block);
        return;
    default:
        // Freed by dlsym while the heap is being looked up: whose block it is is not known yet, so it
        // is kept rather than handed to the wrong heap.
        return;
    }
    // A block freed after the first password may hold it, whenever it was made: each one is wiped.
    if (tamberly::wipingArmed() && plausible(block) && !mappedAlone(block))
        wipeFreed(block, malloc_usable_size(block));
    __libc_free(block);
}

void* realloc(void* block, std::size_t size) noexcept
{
    switch (whoseHeap()) {
    case Heap::Glibc:
        break;
    case Heap::Foreign:
        return foreignRealloc ? foreignRealloc(block, size) : nullptr;
    default:
        errno = ENOMEM;
        return nullptr;
    }
    if (!block)
        return __libc_malloc(size);
    if (!tamberly::wipingArmed())
        return __libc_realloc(block, size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    // Its pages move whole (mremap) or are unmapped after the copy.
    if (!plausible(block) || mappedAlone(block))
        return __libc_realloc(block, size);
    const std::size_t usable = malloc_usable_size(block);
    if (size <= usable) {
        // Shrunk in place: the part cut off goes back to the heap, so it is wiped first.
        explicit_bzero(static_cast<char*>(block) + size, usable - size);
        return __libc_realloc(block, size);
    }
    // glibc would grow in place where it can and otherwise free the old block unwiped: always a new
    // block, and the old one wiped.
    void* grown = __libc_malloc(size);
    if (!grown)
        return nullptr;
    std::memcpy(grown, block, usable);
    free(block);
    return grown;
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept
{
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, total);
}

} // extern "C"
