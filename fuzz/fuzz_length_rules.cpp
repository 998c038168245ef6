// decideLength for any text, check value and random length, against the rules stated directly.
#include "conversions.h"
#include "fuzz_input.h"
#include "length_rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// The first byte of an input picks the check value, the second the random length, and the rest
// becomes the text. The expected outcome is then worked out anew from textToNumber, and a decision
// that differs from it aborts, so that the fuzzer keeps the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto check = static_cast<tamberly::CheckValue>(data[0] % 3);
    // Runs from 0 to 253, so the length expected for Checked, one more, stays within 1 to 254.
    const auto randomLength = static_cast<std::uint8_t>(data[1] % 254);
    const std::u16string text = tamberly::fuzzing::utf16(data + 2, size - 2);
    const tamberly::LengthDecision decision = tamberly::decideLength(text, check, randomLength);

    const double number = tamberly::textToNumber(text);
    bool right = false;
    // Order counts: an out-of-range number is rejected even when Checked.
    if (text.empty() && check == tamberly::CheckValue::Unchecked)
        right = decision.kind == tamberly::LengthDecision::Kind::Prompt;
    else if (number > 254 || number < 0)
        right = decision.kind == tamberly::LengthDecision::Kind::Reject;
    else if (check == tamberly::CheckValue::Checked)
        right =
            decision.kind == tamberly::LengthDecision::Kind::Accept && decision.length == randomLength + 1;
    else
        right = decision.kind == tamberly::LengthDecision::Kind::Accept &&
                decision.length == static_cast<int>(std::nearbyint(number)) && decision.length <= 254;
    if (!right) {
        std::fprintf(stderr, "length decision breaks the rules\n");
        std::abort();
    }
    return 0;
}
