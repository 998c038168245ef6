// Wiping memory on Windows.

#include "wiping.h"

#include <windows.h>

namespace tamberly {

void wipeMemory(void* data, std::size_t size) noexcept
{
    SecureZeroMemory(data, size);
}

} // namespace tamberly
