#include "sodium_random_source.h"

#include "runtime_error.h"

#include <sodium.h>

#include <chrono>
#include <cstring>

namespace tamberly {

namespace {

constexpr std::uint64_t BlocksPerRefill = 3;
static_assert(crypto_stream_chacha20_KEYBYTES == 32);

} // namespace

SodiumRandomSource::SodiumRandomSource()
{
    if (sodium_init() < 0)
        throw RuntimeError(QStringLiteral("Не удалось запустить генератор случайных чисел."));
    m_entropyUsed = m_entropy.size();
    reseed();
}

SodiumRandomSource::~SodiumRandomSource()
{
    sodium_memzero(m_key.data(), m_key.size());
    sodium_memzero(m_entropy.data(), m_entropy.size());
    sodium_memzero(m_keystream.data(), m_keystream.size());
}

void SodiumRandomSource::refillEntropy()
{
    randombytes_buf(m_entropy.data(), m_entropy.size());
    m_entropyUsed = 0;
}

void SodiumRandomSource::reseed()
{
    if (m_entropyUsed == m_entropy.size())
        refillEntropy();

    struct {
        std::int64_t wall;
        std::int64_t steady;
        std::uint64_t count;
    } clock{std::chrono::system_clock::now().time_since_epoch().count(),
            std::chrono::steady_clock::now().time_since_epoch().count(), ++m_reseeds};

    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, m_key.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&clock), sizeof clock);
    crypto_generichash_update(&state, m_entropy.data() + m_entropyUsed, EntropyPerReseed);
    crypto_generichash_final(&state, m_key.data(), m_key.size());
    sodium_memzero(m_entropy.data() + m_entropyUsed, EntropyPerReseed);
    m_entropyUsed += EntropyPerReseed;

    m_blockCounter = 0;
    m_keystreamUsed = m_keystream.size();
}

void SodiumRandomSource::refillKeystream()
{
    // A fresh key per reseed, so a zero nonce is never reused with the same key.
    static const unsigned char nonce[crypto_stream_chacha20_NONCEBYTES] = {};
    static const unsigned char zeros[KeystreamSize] = {};
    crypto_stream_chacha20_xor_ic(m_keystream.data(), zeros, m_keystream.size(), nonce, m_blockCounter,
                                  m_key.data());
    m_blockCounter += BlocksPerRefill;
    m_keystreamUsed = 0;
}

float SodiumRandomSource::draw()
{
    if (m_keystreamUsed + 3 > m_keystream.size())
        refillKeystream();
    const unsigned char* bytes = m_keystream.data() + m_keystreamUsed;
    const std::uint32_t bits = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                               std::uint32_t(bytes[2]) << 16;
    m_keystreamUsed += 3;
    return static_cast<float>(bits) * 0x1p-24f;
}

} // namespace tamberly
