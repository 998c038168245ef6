// The rules that turn the length box and the random-length check into a length or a message.

#include "length_rules.h"

#include "conversions.h"

#include <limits>

namespace tamberly {

LengthDecision decideLength(std::u16string_view lengthText, CheckValue randomLengthCheck,
                            std::uint8_t randomLength)
{
    if (lengthText.empty() && randomLengthCheck == CheckValue::Unchecked)
        return {LengthDecision::Kind::Prompt};
    const double number = textToNumber(lengthText);
    if (number > MaxPasswordLength || number < 0)
        return {LengthDecision::Kind::Reject};
    const std::uint8_t typed = toByte(number);
    if (randomLengthCheck == CheckValue::Checked)
        return {LengthDecision::Kind::Accept, static_cast<std::uint8_t>(randomLength + 1)};
    return {LengthDecision::Kind::Accept, typed};
}

bool RejectionCounter::countRejection()
{
    if (m_count == std::numeric_limits<std::int16_t>::max())
        return false;
    ++m_count;
    return m_count == WarningAt;
}

} // namespace tamberly
