// Whether the first secret has been made, for the wiping that waits for it.

#pragma once

#include <atomic>

namespace tamberly {

// Set once by armWiping and never cleared. A single flag, read on every free, so lock-free.
extern std::atomic<bool> wipingArmedFlag;

// A thread that frees a block holding a secret learned the secret after the flag was set, so it
// sees the flag set too.
inline bool wipingArmed() noexcept
{
    return wipingArmedFlag.load(std::memory_order_acquire);
}

} // namespace tamberly
