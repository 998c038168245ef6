// The length a random-length password takes, from one draw.

#include "random_length.h"

#include "conversions.h"
#include "random_source.h"

namespace tamberly {

std::uint8_t randomLengthFromDraw(float draw)
{
    return toByte(253.0 * static_cast<double>(draw));
}

std::uint8_t nextRandomLength(RandomSource& random)
{
    random.reseed();
    return randomLengthFromDraw(random.draw());
}

} // namespace tamberly
