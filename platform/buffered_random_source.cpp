// The random source's buffer both systems refill, wiped as it goes.

#include "buffered_random_source.h"

#include "secret_text.h"

#include <algorithm>

namespace tamberly {

BufferedRandomSource::~BufferedRandomSource()
{
    wipeMemory(m_buffer.data(), m_buffer.size());
}

void BufferedRandomSource::dropRest()
{
    wipeMemory(m_buffer.data() + m_used, m_end - m_used);
    m_used = m_end = 0;
}

void BufferedRandomSource::reseed()
{
    dropRest();
    m_afterReseed = true;
    restart();
}

float BufferedRandomSource::draw()
{
    float value;
    drawMany(&value, 1);
    return value;
}

void BufferedRandomSource::drawMany(float* out, std::size_t count)
{
    while (count > 0) {
        // Whole draws only: the bytes left over at the end of a fill are dropped.
        if (m_used + BytesPerDraw > m_end) {
            dropRest();
            const std::size_t filled = fill(std::span<unsigned char, Capacity>(m_buffer), m_afterReseed);
            m_afterReseed = false;
            m_end = std::min(filled, m_buffer.size());
        }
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
