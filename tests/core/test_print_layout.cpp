// Tests of the printed page's layout.

#include "print_layout.h"
#include "runtime_error.h"
#include "texts.h"

#include <doctest/doctest.h>

#include <string>

using namespace tamberly;

namespace {

constexpr double Dpi = 600;
// About 472.4 dots, more than the 94 the device leaves blank, so on the plain sheet this margin
// decides where text may stand.
constexpr double Margin = 20 / 25.4 * Dpi; // 20 mm in dots

// An A4 sheet at 600 dpi whose device prints up to 4 mm from each edge.
PrintPage a4()
{
    PrintPage page;
    page.dotsPerInchX = page.dotsPerInchY = Dpi;
    page.sheetWidth = 4961;
    page.sheetHeight = 7016;
    page.printableLeft = page.printableTop = 94;
    page.printableWidth = page.sheetWidth - 2 * 94;
    page.printableHeight = page.sheetHeight - 2 * 94;
    return page;
}

// "W" is twice as wide as every other character, so a line is not a fixed number of characters.
double widthOf(std::u16string_view text)
{
    double width = 0;
    for (const char16_t c : text)
        width += c == u'W' ? 200 : 100;
    return width;
}

std::u16string repeated(std::u16string_view piece, int times)
{
    std::u16string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST_CASE("print layout: the whole text inside the margins, each line as full as it can be")
{
    struct Row
    {
        const char* name;
        std::u16string text;
        double printableLeft; // where the device's own margin is wider than ours
    };
    // Between the margins lie about 4016 dots, which is 40 narrow characters or 20 of "W", so 254
    // of "W" take 13 lines. From 30 mm (about 709 dots) only some 3780 dots remain, or 37 narrow
    // characters.
    const Row rows[] = {
        {"8 characters", u"Secejigu", 94},
        {"254 mixed characters", repeated(u"aW1+-", 50) + u"QqWw", 94},
        {"254 of the widest", std::u16string(254, u'W'), 94},
        {"a device that prints only from 30 mm", std::u16string(254, u'x'), 30 / 25.4 * Dpi},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            PrintPage page = a4();
            page.printableLeft = row.printableLeft;
            // Recomputed together with the left edge so that the unprintable strip on the right
            // stays 94 dots.
            page.printableWidth = page.sheetWidth - row.printableLeft - 94;
            const double left = std::max(Margin, row.printableLeft);
            const double right = page.sheetWidth - Margin;
            const double lineHeight = 170;
            const std::vector<PrintedLine> lines = layOutPrint(row.text, page, lineHeight, widthOf);

            REQUIRE(!lines.empty());
            std::u16string joined;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const PrintedLine& line = lines[i];
                // A line has to start where the pieces before it end, so a skipped or repeated
                // character shows up at the line that caused it.
                CHECK(line.start == joined.size());
                const std::u16string_view piece =
                    std::u16string_view(row.text).substr(line.start, line.length);
                joined += piece;
                CHECK(line.left == doctest::Approx(left));
                CHECK(line.left + widthOf(piece) <= right);
                CHECK(line.top == doctest::Approx(Margin + static_cast<double>(i) * lineHeight));
                CHECK(line.top + lineHeight <= page.sheetHeight - Margin);
                // Only the last line may have room for the next character.
                if (i + 1 < lines.size())
                    CHECK(line.left + widthOf(row.text.substr(line.start, line.length + 1)) > right);
            }
            CHECK(joined == row.text);
        }
    }
}

TEST_CASE("print layout: an empty password is one empty line at the top margin")
{
    const std::vector<PrintedLine> lines = layOutPrint(u"", a4(), 170, widthOf);
    // Stops the test case here if the count is wrong, because the checks below index the first
    // line.
    REQUIRE(lines.size() == 1);
    CHECK(lines[0].length == 0);
    CHECK(lines[0].left == doctest::Approx(Margin));
    CHECK(lines[0].top == doctest::Approx(Margin));
}

TEST_CASE("print layout: a text the page cannot hold is refused, not cut")
{
    struct Row
    {
        const char* name;
        double lineHeight;
        double sheetWidth;
    };
    // A line height of 3000 leaves room for two lines in about 6071 dots, while the text needs 13.
    // The narrow sheet leaves 50 dots between the margins, and one "W" takes 200.
    const Row rows[] = {
        {"too many lines for the page", 3000, 4961},
        {"a page narrower than one character", 170, 2 * Margin + 50},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            PrintPage page = a4();
            page.sheetWidth = row.sheetWidth;
            page.printableWidth = row.sheetWidth - 2 * 94;
            try {
                layOutPrint(std::u16string(254, u'W'), page, row.lineHeight, widthOf);
                // Reached only when no exception came. doctest's FAIL throws a type of its own, so
                // the handler below does not catch it, and the case still fails.
                FAIL("laid out a text that does not fit");
            } catch (const RuntimeError& error) {
                CHECK(error.message() == texts::PrintDoesNotFit);
            }
        }
    }
}
