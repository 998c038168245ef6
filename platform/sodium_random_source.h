#pragma once

#include "random_source.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tamberly {

// A CSPRNG: every reseed hashes the clock with fresh OS entropy into a new ChaCha20 key, and draws
// come from that key's keystream. A clock alone would make passwords guessable.
class SodiumRandomSource final : public RandomSource
{
public:
    SodiumRandomSource();
    ~SodiumRandomSource() override;
    SodiumRandomSource(const SodiumRandomSource&) = delete;
    SodiumRandomSource& operator=(const SodiumRandomSource&) = delete;

    void reseed() override;
    float draw() override;

private:
    void refillEntropy();
    void refillKeystream();

    static constexpr std::size_t KeySize = 32;
    static constexpr std::size_t EntropyPerReseed = 32;
    // OS entropy is fetched in blocks so that a reseed, run every millisecond, makes no system call
    // most of the time.
    static constexpr std::size_t EntropyBlocks = 128;
    static constexpr std::size_t KeystreamSize = 192; // three ChaCha20 blocks, 64 draws

    std::array<unsigned char, KeySize> m_key{};
    std::array<unsigned char, EntropyPerReseed * EntropyBlocks> m_entropy{};
    std::size_t m_entropyUsed = 0;
    std::array<unsigned char, KeystreamSize> m_keystream{};
    std::size_t m_keystreamUsed = 0;
    std::uint64_t m_blockCounter = 0;
    std::uint64_t m_reseeds = 0;
};

} // namespace tamberly
