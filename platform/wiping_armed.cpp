// The switch that starts the wiping of freed memory, the same on both systems.

#include "wiping_armed.h"

#include "wiping.h"

namespace tamberly {

// Constant-initialised: the heap reads it from the process's first free on, before any constructor.
constinit std::atomic<bool> wipingArmedFlag{false};

void armWiping() noexcept
{
    if (!wipingArmedFlag.load(std::memory_order_relaxed))
        wipingArmedFlag.store(true, std::memory_order_release);
}

} // namespace tamberly
