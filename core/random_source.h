#pragma once

#include <cstddef>

namespace tamberly {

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
