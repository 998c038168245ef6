// The random source seam as the system gives it.

#pragma once

#include "buffered_random_source.h"

#include <memory>

namespace tamberly {

// The program's random source, a CSPRNG with no weaker fallback; a system that gives no randomness
// makes it throw RuntimeError.
// Linux (libsodium): draws come from a ChaCha20 keystream. Every reseed starts a new stream: a nonce
// never used before with the key, at a block position taken from the clock. Every 64th reseed the key
// itself is renewed: the old key, the clock and 32 fresh bytes of OS entropy hashed with BLAKE2b. A
// clock alone would make passwords guessable; hashing on every 1 ms tick would cost the idle program
// more than its timer does.
// Windows: the system's CSPRNG, BCryptGenRandom with the system-preferred generator, read in blocks.
class SystemRandomSource final : public BufferedRandomSource
{
public:
    SystemRandomSource();
    ~SystemRandomSource() override;

private:
    std::size_t fill(std::span<unsigned char, Capacity> buffer, bool afterReseed) override;
    void restart() override;

    // The system's own generator state.
    struct Generator;
    std::unique_ptr<Generator> m_generator;
};

} // namespace tamberly
