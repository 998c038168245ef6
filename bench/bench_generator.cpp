/*
 * Times the random source alone, one timer tick's draw, and whole passwords in both styles at
 * lengths 8 and 254. Each benchmark builds its source before the loop, so construction is not
 * timed. DoNotOptimize keeps the compiler from dropping results nobody reads.
 */
#include "password_generator.h"
#include "random_length.h"
#include "system_random_source.h"

#include <benchmark/benchmark.h>

using namespace tamberly;

namespace {

void rawDraw(benchmark::State& state)
{
    SystemRandomSource random;
    for (auto _ : state)
        benchmark::DoNotOptimize(random.draw());
    state.SetItemsProcessed(state.iterations());
}

void rawDrawBulk(benchmark::State& state)
{
    // The source's own rate, as a generation takes its draws: all at once.
    SystemRandomSource random;
    // As many draws as the longest euphonious password counted below: 2 * 254 + 1 = 509.
    float draws[509];
    for (auto _ : state) {
        random.drawMany(draws, std::size(draws));
        benchmark::DoNotOptimize(draws);
    }
    // Counts single draws, not calls, so the rate compares directly with rawDraw.
    state.SetItemsProcessed(state.iterations() * std::int64_t(std::size(draws)));
}

void tick(benchmark::State& state)
{
    // The work of one timer tick on the random source: reseed, one draw.
    SystemRandomSource random;
    for (auto _ : state)
        benchmark::DoNotOptimize(nextRandomLength(random));
}

template <bool Euphonious> void password(benchmark::State& state)
{
    SystemRandomSource random;
    // An argument above 255 would wrap here.
    const auto length = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        const SecretString result = Euphonious ? euphoniousPassword(length, random) : mixedPassword(length, random);
        benchmark::DoNotOptimize(result);
    }
    // Draws for one password, not a rate: length 8 gives 17 or 8.
    state.counters["draws"] = Euphonious ? 2.0 * length + 1 : length;
}

} // namespace

BENCHMARK(rawDraw);
BENCHMARK(rawDrawBulk);
BENCHMARK(tick);
BENCHMARK(password<true>)->Name("euphonious")->Arg(8)->Arg(254);
BENCHMARK(password<false>)->Name("mixed")->Arg(8)->Arg(254);

BENCHMARK_MAIN();
