#pragma once

namespace tamberly {

// The program's one random source: reseeded by every timer tick, drawn from by the generators.
class RandomSource
{
public:
    virtual ~RandomSource() = default;

    virtual void reseed() = 0;
    // A value with 24 random bits, at least 0 and below 1.
    virtual float draw() = 0;
};

} // namespace tamberly
