// What the core needs of the system to leave no copy of a secret in memory: a wipe and the switch
// that starts the wiping of freed memory.

#pragma once

#include <cstddef>

namespace tamberly {

// Overwrites the bytes with zeros in a way the compiler may not drop.
void wipeMemory(void* data, std::size_t size) noexcept;

// Until the first secret is made nothing the process frees held one, so the wiping of every freed
// block (the program's heap, the take-back of the system heap's freed blocks) waits for this call;
// from then on it stays on. Called before the first secret is written; cheap when already made.
void armWiping() noexcept;

// Each system provides both (platform/memory_wipe_*.cpp, platform/wiping_armed.cpp); the program and
// every test link them, as they link every other seam.

} // namespace tamberly
