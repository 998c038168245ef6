// bench_generator_win32 [COUNT]: times COUNT passwords (by default 1,000,000) of the longest length in
// each style from the Windows program's random source, and the same draws taken raw in the same pieces
// from a source of its own. Prints one line per style: its name, seconds for the passwords, seconds for
// the draws. Google Benchmark has no mingw-w64 build in Debian, hence the plain clock.
#include "system_random_source.h"
#include "length_rules.h"
#include "password_generator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tamberly;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    const auto length = static_cast<std::uint8_t>(MaxPasswordLength);
    // Every password's first character and every piece's first draw end up here, so no loop is
    // optimised away.
    unsigned long sink = 0;
    for (const bool euphonious : {true, false}) {
        SystemRandomSource random;
        auto start = Clock::now();
        for (long i = 0; i < count; ++i) {
            const SecretString password =
                euphonious ? euphoniousPassword(length, random) : mixedPassword(length, random);
            sink += password[0];
        }
        const double passwords = secondsSince(start);

        SystemRandomSource raw;
        std::vector<float> draws(euphonious ? 2 * length + 1 : length);
        start = Clock::now();
        for (long i = 0; i < count; ++i) {
            raw.drawMany(draws.data(), draws.size());
            sink += static_cast<unsigned long>(draws[0] * 2.0f);
        }
        const double drawn = secondsSince(start);
        std::printf("%s %.6f %.6f\n", euphonious ? "euphonious" : "mixed", passwords, drawn);
    }
    std::fprintf(stderr, "%lu\n", sink);
    return 0;
}
