// Reads numbers from the user's texts as the length rules take them.

#pragma once

#include <cstdint>
#include <string_view>

namespace tamberly {

// The number at the start of the text, read up to the first character that cannot continue it.
// Blanks, tabs and line feeds are skipped wherever they stand; "." is the decimal point in every
// locale. A text without a leading number gives 0; a number too large for a double gives an infinity
// of its sign, so range tests still reject it.
double textToNumber(std::u16string_view text);

// Nearest whole number, an exact half going to the even neighbour. Throws OverflowError outside 0..255.
std::uint8_t toByte(double value);

} // namespace tamberly
