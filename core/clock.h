// The clock seam the copied password's delay is measured on.

#pragma once

#include <chrono>

namespace tamberly {

// The time the program's delays are measured in.
class Clock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() = 0;
};

// The system's monotonic clock: a change of the wall clock moves no delay.
class SteadyClock final : public Clock
{
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
};

} // namespace tamberly
