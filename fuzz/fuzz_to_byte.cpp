// toByte against the rule worked out by hand: the nearest whole number, an exact half to the even
// neighbour, an overflow outside 0..255.
#include "conversions.h"
#include "runtime_error.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

std::optional<int> oracle(double value)
{
    if (!std::isfinite(value) || value < -1.0 || value > 256.0)
        return std::nullopt;
    const double below = std::floor(value);
    const double fraction = value - below;
    double whole = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        whole = below + 1.0;
    if (whole < 0.0 || whole > 255.0)
        return std::nullopt;
    return static_cast<int>(whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double))
        return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    // Most bit patterns are far outside the byte range; the bytes after the first eight steer
    // the fuzzer into it.
    if (size >= sizeof(double) + 2)
        value = (data[8] | data[9] << 8) / 240.0 - 1.0 + (value - std::floor(value));
    std::optional<int> got;
    try {
        got = tamberly::toByte(value);
    } catch (const tamberly::OverflowError&) {
    }
    if (got != oracle(value)) {
        std::fprintf(stderr, "toByte(%.17g) disagrees with the rule\n", value);
        std::abort();
    }
    return 0;
}
