#pragma once

#include "random_source.h"

#include <array>
#include <cstddef>

namespace tamberly {

// The system's CSPRNG (BCryptGenRandom with the system-preferred generator), read in blocks. Every
// reseed drops what is left of the block, so the draws after it come from a fresh read. A reseed
// after which only one value is drawn, as on every timer tick, reads one small block; a generation
// that goes on reads large ones. There is no weaker fallback: a failed read throws RuntimeError.
class BcryptRandomSource final : public RandomSource
{
public:
    BcryptRandomSource();
    ~BcryptRandomSource() override;
    BcryptRandomSource(const BcryptRandomSource&) = delete;
    BcryptRandomSource& operator=(const BcryptRandomSource&) = delete;

    void reseed() override;
    float draw() override;
    void drawMany(float* out, std::size_t count) override;

private:
    void refill();

    static constexpr std::size_t FreshSize = 16 * BytesPerDraw;
    static constexpr std::size_t BufferSize = 256 * BytesPerDraw;

    std::array<unsigned char, BufferSize> m_buffer{};
    std::size_t m_used = 0;
    std::size_t m_end = 0;
    bool m_fresh = true;
};

} // namespace tamberly
