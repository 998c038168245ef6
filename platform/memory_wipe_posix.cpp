// Wiping memory on Linux.

#include "wiping.h"

#include <sodium.h>

namespace tamberly {

void wipeMemory(void* data, std::size_t size) noexcept
{
    sodium_memzero(data, size);
}

} // namespace tamberly
