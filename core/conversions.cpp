// Reads numbers from the user's texts as the length rules take them.

#include "conversions.h"

#include "runtime_error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tamberly {

namespace {

bool isSkipped(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Works as a small state machine: each character either extends the number and continues the loop,
// or ends the reading. The order and exponent are tracked alongside, for use only if the
// conversion goes out of range.
double textToNumber(std::u16string_view text)
{
    // Gather the characters that form the number, then let from_chars (locale-free) read them.
    std::string number;
    enum class Stage { Sign, Integer, Fraction, ExponentSign, Exponent } stage = Stage::Sign;
    bool negative = false;
    bool anyMantissaDigit = false;
    // Decimal order of the leading significant digit, to tell an overflow from an underflow.
    long long order = 0;
    bool seenSignificant = false;
    long long exponent = 0;
    bool exponentNegative = false;
    std::string::size_type mantissaEnd = 0;

    for (const char16_t c : text) {
        // Skipped before the stage is looked at, so "1 2" reads as 12 and "- 5" as -5.
        if (isSkipped(c))
            continue;
        // Anything beyond ASCII becomes 0, which matches no mark; plain narrowing would turn
        // U+012D into a minus sign.
        const char ascii = static_cast<char>(c < 128 ? c : 0);
        switch (stage) {
        case Stage::Sign:
            // The stage moves on before the test, so only one sign is accepted: "--5" gives 0.
            stage = Stage::Integer;
            if (ascii == '-' || ascii == '+') {
                negative = ascii == '-';
                number += ascii;
                continue;
            }
            [[fallthrough]];
        case Stage::Integer:
            if (isDigit(c)) {
                anyMantissaDigit = true;
                if (ascii != '0' || seenSignificant) {
                    seenSignificant = true;
                    ++order;
                }
                number += ascii;
                continue;
            }
            if (ascii == '.') {
                stage = Stage::Fraction;
                number += ascii;
                continue;
            }
            break;
        case Stage::Fraction:
            if (isDigit(c)) {
                anyMantissaDigit = true;
                // Zeros straight after the point lower the order: "0.005" ends with -2, while
                // "12.5" keeps the 2 from its integer digits.
                if (!seenSignificant) {
                    if (ascii != '0')
                        seenSignificant = true;
                    else
                        --order;
                }
                number += ascii;
                continue;
            }
            break;
        case Stage::ExponentSign:
            stage = Stage::Exponent;
            if (ascii == '-' || ascii == '+') {
                exponentNegative = ascii == '-';
                number += ascii;
                continue;
            }
            [[fallthrough]];
        case Stage::Exponent:
            if (isDigit(c)) {
                // Stops the growth below 10^10, so a long run of digits cannot overflow; the text
                // itself still receives every digit.
                if (exponent < 1'000'000'000)
                    exponent = exponent * 10 + (ascii - '0');
                number += ascii;
                continue;
            }
            break;
        }
        if ((stage == Stage::Integer || stage == Stage::Fraction) && anyMantissaDigit &&
            (ascii == 'e' || ascii == 'E')) {
            mantissaEnd = number.size();
            stage = Stage::ExponentSign;
            number += 'e';
            continue;
        }
        break;
    }

    // Covers an empty text, a lone sign and a lone point, and guarantees that number is not empty
    // below.
    if (!anyMantissaDigit)
        return 0.0;
    // An exponent mark without digits does not belong to the number.
    if ((stage == Stage::ExponentSign || stage == Stage::Exponent) && exponent == 0 &&
        !isDigit(static_cast<char16_t>(number.back()))) {
        // "5e+" is cut back to "5"; "5e0" ends in a digit and stays whole.
        number.resize(mantissaEnd);
    }

    const char* first = number.data();
    // from_chars accepts a leading minus but not a plus.
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto result = std::from_chars(first, number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves value unchanged when out of range, so the direction comes from the
        // digits: "1e400" gives 1 + 400 = 401, an infinity, and "1e-400" gives 1 - 400 = -399, a
        // zero.
        const long long magnitude = order + (exponentNegative ? -exponent : exponent);
        if (magnitude > 0)
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        return negative ? -0.0 : 0.0;
    }
    if (result.ec != std::errc())
        return 0.0;
    return value;
}

std::uint8_t toByte(double value)
{
    // nearbyint follows the default rounding mode, round-half-to-even.
    const double rounded = std::nearbyint(value);
    // Tested after rounding: -0.5 becomes a zero and passes, 255.5 becomes 256 and throws. The
    // negated form also rejects NaN, for which both comparisons are false, and it must precede the
    // cast, which is undefined for values that do not fit.
    if (!(rounded >= 0.0 && rounded <= 255.0))
        throw OverflowError();
    return static_cast<std::uint8_t>(rounded);
}

} // namespace tamberly
