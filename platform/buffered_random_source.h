// The random source's buffer both systems refill, wiped as it goes.

#pragma once

#include "random_source.h"

#include <array>
#include <cstddef>
#include <span>

namespace tamberly {

// A random source that draws from a buffer of random bytes its system refills. A reseed drops what
// is left, so the draws after it come from fresh bytes; every byte handed out, and every byte dropped,
// is wiped at once.
class BufferedRandomSource : public RandomSource
{
public:
    BufferedRandomSource(const BufferedRandomSource&) = delete;
    BufferedRandomSource& operator=(const BufferedRandomSource&) = delete;
    ~BufferedRandomSource() override;

    void reseed() final;
    float draw() final;
    void drawMany(float* out, std::size_t count) final;

protected:
    static constexpr std::size_t Capacity = 256 * BytesPerDraw;

    BufferedRandomSource() = default;

    // Writes fresh random bytes at the start of the buffer and says how many. Right after a reseed a
    // small piece, so a timer tick's single draw costs little; otherwise as many as are cheap to make.
    // Throws RuntimeError when the system gives none.
    virtual std::size_t fill(std::span<unsigned char, Capacity> buffer, bool afterReseed) = 0;
    // What a reseed does to the generator behind the buffer.
    virtual void restart() = 0;

private:
    void dropRest();

    std::array<unsigned char, Capacity> m_buffer{};
    std::size_t m_used = 0;
    std::size_t m_end = 0;
    bool m_afterReseed = true;
};

} // namespace tamberly
