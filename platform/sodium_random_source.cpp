/*
 * Makes random floats from a ChaCha20 keystream. The key is a hash of the previous key, both
 * clocks and system entropy. A reseed starts a new stream and drops unread keystream, and each
 * RekeyInterval-th one replaces the key first; the keystream itself is made only when a draw runs
 * short. The constructor has to initialise libsodium and set a key before the first draw.
 */
#include "sodium_random_source.h"

#include "runtime_error.h"
#include "texts.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tamberly {

namespace {

static_assert(crypto_stream_chacha20_KEYBYTES == 32);
static_assert(crypto_stream_chacha20_NONCEBYTES == sizeof(std::uint64_t));

std::uint64_t steadyNanoseconds()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}


} // namespace

SodiumRandomSource::SodiumRandomSource()
{
    if (sodium_init() < 0)
        throw RuntimeError(texts::RandomUnavailable);
    // Marks the entropy as spent, so that the first rekey fetches it from the system instead of
    // hashing an unfilled buffer.
    m_entropyUsed = m_entropy.size();
    rekey();
    reseed();
}

SodiumRandomSource::~SodiumRandomSource()
{
    sodium_memzero(m_key.data(), m_key.size());
    sodium_memzero(m_entropy.data(), m_entropy.size());
    sodium_memzero(m_keystream.data(), m_keystream.size());
}

void SodiumRandomSource::rekey()
{
    if (m_entropyUsed == m_entropy.size()) {
        randombytes_buf(m_entropy.data(), m_entropy.size());
        m_entropyUsed = 0;
    }
    struct
    {
        unsigned char key[KeySize];
        std::int64_t wall;
        std::uint64_t steady;
        unsigned char entropy[EntropyPerRekey];
    } seed{{}, std::chrono::system_clock::now().time_since_epoch().count(), steadyNanoseconds(), {}};
    std::memcpy(seed.key, m_key.data(), KeySize);
    std::memcpy(seed.entropy, m_entropy.data() + m_entropyUsed, EntropyPerRekey);
    // The old key goes into the hash with fresh entropy, so each key builds on those before it.
    crypto_generichash(m_key.data(), m_key.size(), reinterpret_cast<const unsigned char*>(&seed), sizeof seed,
                       nullptr, 0);
    sodium_memzero(&seed, sizeof seed);
    sodium_memzero(m_entropy.data() + m_entropyUsed, EntropyPerRekey);
    m_entropyUsed += EntropyPerRekey;
    m_nonce = 0;
}

void SodiumRandomSource::reseed()
{
    if (++m_reseeds % RekeyInterval == 0)
        rekey();
    // A new nonce per stream keeps every stream of one key apart, wherever the clock starts it.
    ++m_nonce;
    m_blockCounter = steadyNanoseconds();
    m_freshStream = true;
    // Equal marks mean nothing is left to read, so the next draw has to refill from the new
    // stream.
    m_keystreamUsed = m_keystreamEnd = 0;
}

void SodiumRandomSource::refillKeystream()
{
    static const unsigned char zeros[KeystreamSize] = {};
    unsigned char nonce[crypto_stream_chacha20_NONCEBYTES];
    std::memcpy(nonce, &m_nonce, sizeof nonce);
    const std::size_t size = m_freshStream ? BlockSize : KeystreamSize;
    crypto_stream_chacha20_xor_ic(m_keystream.data(), zeros, size, nonce, m_blockCounter, m_key.data());
    // Moves past the blocks just made; without this the next refill of the same stream would
    // repeat them.
    m_blockCounter += size / BlockSize;
    m_freshStream = false;
    m_keystreamUsed = 0;
    m_keystreamEnd = size;
}

float SodiumRandomSource::draw()
{
    float value;
    drawMany(&value, 1);
    return value;
}

void SodiumRandomSource::drawMany(float* out, std::size_t count)
{
    while (count > 0) {
        // Whole draws only: the bytes left over at the end of a refill are dropped.
        if (m_keystreamUsed + BytesPerDraw > m_keystreamEnd)
            refillKeystream();
        // Takes what is still wanted or what the keystream still holds, whichever is less; a
        // larger count goes round again after a refill.
        const std::size_t n = std::min(count, (m_keystreamEnd - m_keystreamUsed) / BytesPerDraw);
        const unsigned char* bytes = m_keystream.data() + m_keystreamUsed;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = drawFromBytes(bytes + BytesPerDraw * i);
        m_keystreamUsed += BytesPerDraw * n;
        out += n;
        count -= n;
    }
}

} // namespace tamberly
