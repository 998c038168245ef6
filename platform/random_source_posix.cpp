// The random source seam on Linux.

#include "system_random_source.h"

#include "runtime_error.h"
#include "texts.h"

#include <sodium.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace tamberly {

namespace {

static_assert(crypto_stream_chacha20_KEYBYTES == 32);
static_assert(crypto_stream_chacha20_NONCEBYTES == sizeof(std::uint64_t));

constexpr std::uint64_t RekeyInterval = 64;
constexpr std::size_t KeySize = 32;
constexpr std::size_t EntropyPerRekey = 32;
// OS entropy is fetched in blocks, so that most rekeys make no system call.
constexpr std::size_t EntropyBlocks = 128;
// After a reseed one ChaCha20 block serves a tick's single draw cheaply; a generation that goes on
// gets eight blocks at a time, where the vectorised ChaCha20 is fastest.
constexpr std::size_t BlockSize = 64;
constexpr std::size_t KeystreamSize = 8 * BlockSize;

std::uint64_t steadyNanoseconds()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

struct SystemRandomSource::Generator
{
    std::array<unsigned char, KeySize> key{};
    std::array<unsigned char, EntropyPerRekey * EntropyBlocks> entropy{};
    std::size_t entropyUsed = 0;
    std::uint64_t nonce = 0; // streams started with the current key
    std::uint64_t blockCounter = 0;
    std::uint64_t reseeds = 0;

    ~Generator()
    {
        sodium_memzero(key.data(), key.size());
        sodium_memzero(entropy.data(), entropy.size());
    }

    void rekey()
    {
        if (entropyUsed == entropy.size()) {
            randombytes_buf(entropy.data(), entropy.size());
            entropyUsed = 0;
        }
        struct
        {
            unsigned char key[KeySize];
            std::int64_t wall;
            std::uint64_t steady;
            unsigned char entropy[EntropyPerRekey];
        } seed{{}, std::chrono::system_clock::now().time_since_epoch().count(), steadyNanoseconds(), {}};
        std::memcpy(seed.key, key.data(), KeySize);
        std::memcpy(seed.entropy, entropy.data() + entropyUsed, EntropyPerRekey);
        crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(&seed), sizeof seed,
                           nullptr, 0);
        sodium_memzero(&seed, sizeof seed);
        sodium_memzero(entropy.data() + entropyUsed, EntropyPerRekey);
        entropyUsed += EntropyPerRekey;
        nonce = 0;
    }
};

SystemRandomSource::SystemRandomSource() : m_generator(std::make_unique<Generator>())
{
    if (sodium_init() < 0)
        throw RuntimeError(texts::RandomUnavailable);
    m_generator->entropyUsed = m_generator->entropy.size();
    m_generator->rekey();
    reseed();
}

SystemRandomSource::~SystemRandomSource() = default;

void SystemRandomSource::restart()
{
    Generator& generator = *m_generator;
    if (++generator.reseeds % RekeyInterval == 0)
        generator.rekey();
    // A new nonce per stream keeps every stream of one key apart, wherever the clock starts it.
    ++generator.nonce;
    generator.blockCounter = steadyNanoseconds();
}

std::size_t SystemRandomSource::fill(std::span<unsigned char, Capacity> buffer, bool afterReseed)
{
    static_assert(KeystreamSize <= Capacity);
    static const unsigned char zeros[KeystreamSize] = {};
    Generator& generator = *m_generator;
    unsigned char nonce[crypto_stream_chacha20_NONCEBYTES];
    std::memcpy(nonce, &generator.nonce, sizeof nonce);
    const std::size_t size = afterReseed ? BlockSize : KeystreamSize;
    crypto_stream_chacha20_xor_ic(buffer.data(), zeros, size, nonce, generator.blockCounter,
                                  generator.key.data());
    generator.blockCounter += size / BlockSize;
    return size;
}

} // namespace tamberly
