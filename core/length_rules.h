// The rules that turn the length box and the random-length check into a length or a message.

#pragma once

#include <string_view>

#include <cstdint>

namespace tamberly {

inline constexpr int MaxPasswordLength = 254;

// Check box values as the rules test them: 0 unchecked, 1 checked, 2 grayed.
enum class CheckValue { Unchecked = 0, Checked = 1, Grayed = 2 };

struct LengthDecision
{
    enum class Kind { Prompt, Reject, Accept };
    Kind kind;
    std::uint8_t length = 0; // only for Accept
};

// What Generate makes of the length text: a prompt for an empty text with random length off, a
// rejection outside 0..254 (tested even with random length on), or the length in use.
LengthDecision decideLength(std::u16string_view lengthText, CheckValue randomLengthCheck,
                            std::uint8_t randomLength);

// Counts rejected lengths. The count never goes past its 16-bit ceiling; it matters only up to 8.
class RejectionCounter
{
public:
    static constexpr int WarningAt = 8;

    // True when this rejection is the one that brings the count to WarningAt.
    bool countRejection();
    int count() const { return m_count; }

private:
    std::int16_t m_count = 0;
};

} // namespace tamberly
