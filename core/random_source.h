// The random source seam every draw of the program comes from.

#pragma once

#include <cstddef>
#include <cstdint>

namespace tamberly {

// Bytes a draw takes from a random byte stream.
inline constexpr std::size_t BytesPerDraw = 3;

// 24 random bits as a draw in [0, 1): exact, since a float holds 24 significant bits.
inline float drawFromBytes(const unsigned char* bytes)
{
    const std::uint32_t bits =
        std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16;
    return static_cast<float>(bits) * 0x1p-24f;
}

// The program's one random source: reseeded by every timer tick, drawn from by the generators.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    virtual void reseed() = 0;
    // A value with 24 random bits, at least 0 and below 1.
    virtual float draw() = 0;
    // The next count draws, in order, as count calls of draw() would give them.
    virtual void drawMany(float* out, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = draw();
    }
};

} // namespace tamberly
