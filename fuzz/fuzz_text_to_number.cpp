// textToNumber against a second, independent reading of the same rule: drop every blank, tab and
// line feed, take the longest leading number of the form [+-]digits[.digits][e[+-]digits], and let
// strtod in the C locale read it.
#include "conversions.h"
#include "fuzz_input.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

double oracle(const std::u16string& text)
{
    std::string packed;
    for (const char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        packed += c < 128 ? static_cast<char>(c) : '\x7f';
    }
    std::size_t i = 0;
    std::string number;
    if (i < packed.size() && (packed[i] == '+' || packed[i] == '-'))
        number += packed[i++];
    bool mantissa = false;
    while (i < packed.size() && digit(packed[i])) {
        number += packed[i++];
        mantissa = true;
    }
    if (i < packed.size() && packed[i] == '.') {
        number += packed[i++];
        while (i < packed.size() && digit(packed[i])) {
            number += packed[i++];
            mantissa = true;
        }
    }
    if (!mantissa)
        return 0.0;
    if (i < packed.size() && (packed[i] == 'e' || packed[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < packed.size() && (packed[j] == '+' || packed[j] == '-'))
            exponent += packed[j++];
        if (j < packed.size() && digit(packed[j])) {
            while (j < packed.size() && digit(packed[j]))
                exponent += packed[j++];
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::setlocale(LC_NUMERIC, "C");
    const std::u16string text = tamberly::fuzzing::utf16(data, size);
    const double got = tamberly::textToNumber(text);
    const double expected = oracle(text);
    // Below the smallest normal double the two readings may round a subnormal differently; the
    // range test only needs the sign and that it is near 0.
    const bool bothTiny = std::fabs(got) < 1e-300 && std::fabs(expected) < 1e-300;
    if (!(got == expected || bothTiny || (std::isnan(got) && std::isnan(expected)))) {
        std::fprintf(stderr, "textToNumber gave %.17g, the rule gives %.17g\n", got, expected);
        std::abort();
    }
    return 0;
}
