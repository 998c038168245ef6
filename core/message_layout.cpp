// Breaks a message's long words so its box stays as wide as the screen allows.

#include "message_layout.h"

namespace tamberly {

namespace {

// Copies blanks through unchanged and hands each run between them to appendRun, which cuts off
// pieces from the front while the rest is too wide. Widths come from the caller's widthOf, so
// nothing here depends on a font.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

// Appends one run without blanks, broken into pieces no wider than maxWidth.
void appendRun(std::u16string& out, std::u16string_view run, double maxWidth,
               const std::function<double(std::u16string_view)>& widthOf, char16_t mark)
{
    while (widthOf(run) > maxWidth) {
        // Starts at one so that each pass takes at least one character, even one wider than
        // maxWidth; otherwise the loop would never end.
        std::size_t fits = 1;
        while (fits < run.size() && widthOf(run.substr(0, fits + 1)) <= maxWidth)
            ++fits;
        std::size_t cut = fits;
        // Looks back for the last separator that fits and keeps it at the piece's end: with 7
        // characters fitting in ab/cdefgh, the cut is 3.
        for (std::size_t i = fits; i > 1; --i) {
            if (isSeparator(run[i - 1])) {
                cut = i;
                break;
            }
        }
        // A last character too wide by itself gets no mark after it.
        if (cut >= run.size())
            break;
        out += run.substr(0, cut);
        out += mark;
        run.remove_prefix(cut);
    }
    out += run;
}

} // namespace

std::u16string breakLongRuns(std::u16string_view text, double maxWidth,
                             const std::function<double(std::u16string_view)>& widthOf, char16_t mark)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        appendRun(out, text.substr(i, end - i), maxWidth, widthOf, mark);
        i = end;
    }
    return out;
}

} // namespace tamberly
