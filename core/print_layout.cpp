// Lays the printed password out on the page.

#include "print_layout.h"

#include "runtime_error.h"
#include "texts.h"

#include <algorithm>

namespace tamberly {

namespace {

constexpr double MillimetresPerInch = 25.4;

} // namespace

std::vector<PrintedLine> layOutPrint(std::u16string_view text, const PrintPage& page, double lineHeight,
                                     const std::function<double(std::u16string_view)>& widthOf)
{
    // Millimetres become dots per axis, since the two resolutions may differ: 20 mm at 600 dots
    // per inch is about 472 dots.
    const double marginX = PrintMarginMillimetres / MillimetresPerInch * page.dotsPerInchX;
    const double marginY = PrintMarginMillimetres / MillimetresPerInch * page.dotsPerInchY;
    // The stricter limit wins on each side: the larger of margin and printable edge here, the
    // smaller for right and bottom.
    const double left = std::max(marginX, page.printableLeft);
    const double top = std::max(marginY, page.printableTop);
    const double right = std::min(page.sheetWidth - marginX, page.printableLeft + page.printableWidth);
    const double bottom = std::min(page.sheetHeight - marginY, page.printableTop + page.printableHeight);
    const double width = right - left;

    std::vector<PrintedLine> lines;
    std::size_t start = 0;
    // The test stands at the end so that an empty text still gets its one line.
    do {
        // The longest piece that fits; a character wider than the whole line still takes a line.
        std::size_t length = 1;
        while (start + length < text.size() && widthOf(text.substr(start, length + 1)) <= width)
            ++length;
        // Only an empty text is cut here, from 1 to 0.
        length = std::min(length, text.size() - start);
        // Computed from the line count, so rounding errors do not add up down the page.
        const double lineTop = top + static_cast<double>(lines.size()) * lineHeight;
        if (width <= 0 || lineTop + lineHeight > bottom ||
            (length > 0 && widthOf(text.substr(start, length)) > width))
            throw RuntimeError(texts::PrintDoesNotFit);
        lines.push_back({start, length, left, lineTop});
        start += length;
    } while (start < text.size());
    return lines;
}

} // namespace tamberly
