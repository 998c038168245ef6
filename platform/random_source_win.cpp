// The random source seam on Windows.

#include "system_random_source.h"

#include "runtime_error.h"
#include "texts.h"

#include <windows.h>

#include <bcrypt.h>

namespace tamberly {

namespace {

// After a reseed a small read serves a tick's single draw; a generation that goes on reads large ones.
constexpr std::size_t FreshSize = 16 * BytesPerDraw;

} // namespace

// BCryptGenRandom keeps its state in the system: there is none here, and no generator is made.
struct SystemRandomSource::Generator
{
};

SystemRandomSource::SystemRandomSource()
{
    // Fails at start, in one clear message, where the system has no generator to give.
    float first;
    drawMany(&first, 1);
    reseed();
}

SystemRandomSource::~SystemRandomSource() = default;

void SystemRandomSource::restart()
{
    // Only a mark: the read happens at the next draw, so a tick costs one small read at most.
}

std::size_t SystemRandomSource::fill(std::span<unsigned char, Capacity> buffer, bool afterReseed)
{
    const std::size_t size = afterReseed ? FreshSize : buffer.size();
    const NTSTATUS status =
        BCryptGenRandom(nullptr, buffer.data(), static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status))
        throw RuntimeError(texts::RandomUnavailable);
    return size;
}

} // namespace tamberly
