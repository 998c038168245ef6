// The reason the user is told when a file could not be written.

#include "failure_reasons.h"

#include "failure_kinds.h"

#include <string>

namespace tamberly {

namespace {

std::u16string digits(int code)
{
    const std::string ascii = std::to_string(code);
    // The iterator pair widens each char to a char16_t, which keeps the text intact because
    // to_string yields only ASCII digits and perhaps a minus sign.
    return {ascii.begin(), ascii.end()};
}

} // namespace

std::u16string failureReason(FailureKind kind, int code)
{
    std::u16string reason(failureKindRow(kind).reason);
    if (kind == FailureKind::Other)
        reason += digits(code);
    return reason;
}

} // namespace tamberly
