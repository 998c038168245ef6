// Every heap block the program and its libraries give back is wiped first, so a password that passed
// through the toolkit, the X connection or the accessibility bridge does not wait in freed memory
// until the block is reused. glibc's own functions do the rest; this replaces free and realloc for
// the whole process, the libraries included. The sanitizers bring their own allocator, so their
// builds leave this out.
#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {

void __libc_free(void* block);
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

namespace {

// A block glibc mapped on its own: freeing it unmaps its pages, which leaves nothing to read. Bit 1
// of the size word just before the block marks it.
bool mappedAlone(void* block)
{
    std::size_t size = 0;
    std::memcpy(&size, static_cast<char*>(block) - sizeof size, sizeof size);
    return (size & 2) != 0;
}

} // namespace

void free(void* block) noexcept
{
    if (!block)
        return;
    if (!mappedAlone(block))
        explicit_bzero(block, malloc_usable_size(block));
    __libc_free(block);
}

void* realloc(void* block, std::size_t size) noexcept
{
    if (!block)
        return __libc_malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    // Its pages move whole (mremap) or are unmapped after the copy.
    if (mappedAlone(block))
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
