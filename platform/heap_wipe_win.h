// Takes back zeroed the heap blocks the system's libraries freed last, once a password has gone.

#pragma once

namespace tamberly {

// The system's libraries free their copies of a text into the process's heap unwiped, where the
// program's own allocator cannot reach. The heap hands recently freed blocks of a size out again
// first: this takes the freed blocks of every small size back, zeroed, and frees them again, so the
// copies freed last are overwritten. Called once a password has gone, and does nothing before the
// first one was made; a block the heap merged into a larger free one, or keeps behind more recent
// ones, may escape it.
void wipeFreeHeapBlocks() noexcept;

} // namespace tamberly
