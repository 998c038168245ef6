#pragma once

#include "random_source.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tamberly {

// A CSPRNG. Draws come from a ChaCha20 keystream. Every reseed starts a new stream: a nonce never
// used before with the key, at a block position taken from the clock. Every RekeyInterval reseeds the
// key itself is renewed: the old key, the clock and 32 fresh bytes of OS entropy hashed with BLAKE2b.
// A clock alone would make passwords guessable; hashing on every 1 ms tick would cost the idle
// program more than its timer does.
class SodiumRandomSource final : public RandomSource
{
public:
    SodiumRandomSource();
    ~SodiumRandomSource() override;
    SodiumRandomSource(const SodiumRandomSource&) = delete;
    SodiumRandomSource& operator=(const SodiumRandomSource&) = delete;

    void reseed() override;
    float draw() override;
    void drawMany(float* out, std::size_t count) override;

private:
    static constexpr std::uint64_t RekeyInterval = 64;

    void rekey();
    void refillKeystream();

    static constexpr std::size_t KeySize = 32;
    static constexpr std::size_t EntropyPerRekey = 32;
    // OS entropy is fetched in blocks, so that most rekeys make no system call.
    static constexpr std::size_t EntropyBlocks = 128;
    // After a reseed one ChaCha20 block serves a tick's single draw cheaply; a generation that goes
    // on gets eight blocks at a time, where the vectorised ChaCha20 is fastest.
    static constexpr std::size_t BlockSize = 64;
    static constexpr std::size_t KeystreamSize = 8 * BlockSize;

    std::array<unsigned char, KeySize> m_key{};
    std::array<unsigned char, EntropyPerRekey * EntropyBlocks> m_entropy{};
    std::size_t m_entropyUsed = 0;
    std::array<unsigned char, KeystreamSize> m_keystream{};
    std::size_t m_keystreamUsed = 0;
    std::size_t m_keystreamEnd = 0;
    std::uint64_t m_nonce = 0; // streams started with the current key
    std::uint64_t m_blockCounter = 0;
    bool m_freshStream = true;
    std::uint64_t m_reseeds = 0;
};

} // namespace tamberly
