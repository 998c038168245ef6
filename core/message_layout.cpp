// Fits a message into its box: long words broken, and the box never wider or taller than the screen.

#include "message_layout.h"

#include <algorithm>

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

// Whether a cut before the unit at the index would part the two halves of one character.
bool partsPair(std::u16string_view text, std::size_t at)
{
    return at > 0 && at < text.size() && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF &&
           text[at] >= 0xDC00 && text[at] <= 0xDFFF;
}

// Appends one run without blanks, broken into pieces no wider than maxWidth.
void appendRun(std::u16string& out, std::u16string_view run, double maxWidth,
               const std::function<double(std::u16string_view)>& widthOf, char16_t mark)
{
    while (widthOf(run) > maxWidth) {
        std::size_t fits = 1;
        while (fits < run.size() && widthOf(run.substr(0, fits + 1)) <= maxWidth)
            ++fits;
        std::size_t cut = fits;
        for (std::size_t i = fits; i > 1; --i) {
            if (isSeparator(run[i - 1])) {
                cut = i;
                break;
            }
        }
        // A character of two units goes whole to the next piece, or whole into this one when alone.
        if (partsPair(run, cut))
            cut += cut == 1 ? 1 : -1;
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

std::size_t wrappedLines(std::u16string_view text, double width,
                         const std::function<double(std::u16string_view)>& widthOf, char16_t mark)
{
    std::size_t lines = 1;
    double used = 0;
    bool lineEmpty = true;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'\n') {
            ++lines;
            used = 0;
            lineEmpty = true;
            ++i;
            continue;
        }
        if (isBlank(text[i])) {
            if (!lineEmpty)
                used += text[i] == u'\r' ? 0 : widthOf(text.substr(i, 1));
            ++i;
            continue;
        }
        // One word: up to a blank, or up to and with the mark.
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]) && text[end] != mark)
            ++end;
        if (end < text.size() && text[end] == mark)
            ++end;
        const double word = widthOf(text.substr(i, end - i));
        if (!lineEmpty && used + word > width) {
            ++lines;
            used = 0;
        }
        used += word;
        lineEmpty = false;
        i = end;
    }
    return lines;
}

FittedMessage fitMessage(std::u16string_view text, const MessageArea& area,
                         const std::function<double(std::u16string_view)>& widthOf, char16_t mark)
{
    const auto fits = [&](const std::u16string& shown, double width) {
        return static_cast<double>(wrappedLines(shown, width, widthOf, mark)) * area.lineHeight <=
               area.height;
    };
    std::u16string shown = breakLongRuns(text, area.width, widthOf, mark);
    if (fits(shown, area.width))
        return {shown, area.width};
    const double width = std::max(area.width, area.widestWidth);
    shown = breakLongRuns(text, width, widthOf, mark);
    if (fits(shown, width))
        return {shown, width};

    // The longest run without blanks, else the whole text, gives way in its middle.
    std::size_t runStart = 0;
    std::size_t runLength = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        if (end - i > runLength) {
            runStart = i;
            runLength = end - i;
        }
        i = end;
    }
    const auto without = [&](std::size_t start, std::size_t length, std::size_t dropped) {
        std::size_t head = (length - dropped + 1) / 2;
        std::size_t tail = length - dropped - head;
        // A character of two units goes whole.
        if (partsPair(text, start + head))
            --head;
        if (partsPair(text, start + length - tail))
            --tail;
        std::u16string shortened(text.substr(0, start + head));
        shortened += u'\u2026';
        shortened += text.substr(start + length - tail);
        return breakLongRuns(shortened, width, widthOf, mark);
    };
    if (!fits(without(runStart, runLength, runLength), width)) {
        runStart = 0;
        runLength = text.size();
    }
    // The fewest characters dropped that make it fit.
    std::size_t low = 1;
    std::size_t high = runLength;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(without(runStart, runLength, middle), width))
            high = middle;
        else
            low = middle + 1;
    }
    return {without(runStart, runLength, high), width};
}

} // namespace tamberly
