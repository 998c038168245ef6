// Lays the printed password out on the page.

#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace tamberly {

// The printed page: the password in a monospaced font that tells I, l, 1 and O, 0 apart, big enough
// to read and type from, wrapped at the printable width and breaking anywhere, as the password box
// does. The first family the system has is used.
inline constexpr std::array<std::u16string_view, 4> PrintFontFamilies = {u"Consolas", u"DejaVu Sans Mono",
                                                                         u"Liberation Mono", u"Courier New"};
inline constexpr double PrintFontPoints = 12;
inline constexpr double PrintMarginMillimetres = 20;

// The sheet as the printer's device reports it, in device dots.
struct PrintPage
{
    double dotsPerInchX = 0;
    double dotsPerInchY = 0;
    double sheetWidth = 0;
    double sheetHeight = 0;
    // The part of the sheet the device can print on.
    double printableLeft = 0;
    double printableTop = 0;
    double printableWidth = 0;
    double printableHeight = 0;
};

// One printed line: the characters [start, start + length) of the text, its top-left corner in dots
// from the sheet's top-left corner.
struct PrintedLine
{
    std::size_t start = 0;
    std::size_t length = 0;
    double left = 0;
    double top = 0;
};

// Lays the text out inside the margins (at least PrintMarginMillimetres, more where the device cannot
// print so near the edge), each line as wide as fits; an empty text is one empty line. widthOf gives
// the width in dots of a piece of text in the print font, lineHeight the height of one line.
// Throws RuntimeError when the text does not fit on the page.
std::vector<PrintedLine> layOutPrint(std::u16string_view text, const PrintPage& page, double lineHeight,
                                     const std::function<double(std::u16string_view)>& widthOf);

} // namespace tamberly
