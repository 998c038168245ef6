#include "bcrypt_random_source.h"

#include "runtime_error.h"
#include "secret_text.h"
#include "texts.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstdint>

namespace tamberly {

namespace {


} // namespace

BcryptRandomSource::BcryptRandomSource()
{
    // Fails at start, in one clear message, where the system has no generator to give.
    refill();
}

BcryptRandomSource::~BcryptRandomSource()
{
    wipeMemory(m_buffer.data(), m_buffer.size());
}

void BcryptRandomSource::refill()
{
    const std::size_t size = m_fresh ? FreshSize : BufferSize;
    const NTSTATUS status =
        BCryptGenRandom(nullptr, m_buffer.data(), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
        m_used = m_end = 0;
        throw RuntimeError(texts::RandomUnavailable);
    }
    m_fresh = false;
    m_used = 0;
    m_end = size;
}

void BcryptRandomSource::reseed()
{
    // Only a mark: the read happens at the next draw, so a tick costs one small read at most.
    wipeMemory(m_buffer.data() + m_used, m_end - m_used);
    m_used = m_end = 0;
    m_fresh = true;
}

float BcryptRandomSource::draw()
{
    float value;
    drawMany(&value, 1);
    return value;
}

void BcryptRandomSource::drawMany(float* out, std::size_t count)
{
    while (count > 0) {
        if (m_used + BytesPerDraw > m_end)
            refill();
        const std::size_t n = std::min(count, (m_end - m_used) / BytesPerDraw);
        const unsigned char* bytes = m_buffer.data() + m_used;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = drawFromBytes(bytes + BytesPerDraw * i);
        // Bytes once drawn are not kept.
        wipeMemory(m_buffer.data() + m_used, BytesPerDraw * n);
        m_used += BytesPerDraw * n;
        out += n;
        count -= n;
    }
}

} // namespace tamberly
