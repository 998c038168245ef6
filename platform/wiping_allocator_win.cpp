// Every block the program's C++ code frees once the first password exists is wiped first: the strings
// and buffers that held a password on their way to the box, the clipboard, the printer or the file go
// back to the heap empty. Before then none held one, and start-up frees at the runtime's own cost. The C
// runtime's heap has no such option of its own, and the system's libraries free their blocks through the heap
// directly, which this cannot reach.
#include "wiping_armed.h"

#include <windows.h>

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

void* allocate(std::size_t size) noexcept
{
    return std::malloc(size ? size : 1);
}

void release(void* block) noexcept
{
    if (!block)
        return;
    // A block freed after the first password may hold it, whenever it was made: each one is wiped.
    if (tamberly::wipingArmed())
        SecureZeroMemory(block, _msize(block));
    std::free(block);
}

void* allocateOrThrow(std::size_t size)
{
    for (;;) {
        if (void* block = allocate(size))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept
{
    release(block);
}

void operator delete[](void* block) noexcept
{
    release(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
