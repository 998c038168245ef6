// The length a random-length password takes, from one draw.

#pragma once

#include <cstdint>

namespace tamberly {

class RandomSource;

// The random length a draw gives: 253 * u rounded half to even, 0 to 253.
std::uint8_t randomLengthFromDraw(float draw);

// One tick's work on the random source: reseed, then draw the new random length.
std::uint8_t nextRandomLength(RandomSource& random);

} // namespace tamberly
