// Fits a message into its box: long words broken, and the box never wider or taller than the screen.

#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tamberly {

// A message box wraps its text at blanks only, so a long path or name without one would make it wider
// than the screen. This gives the text with the mark put into every run without blanks that is wider
// than maxWidth, so that no piece between marks is wider: after the last path separator that keeps
// the piece within the width, else after the last character that does. Everything else, and the
// order of all characters, stays as it was. widthOf gives a piece's width in the box's font.
std::u16string breakLongRuns(std::u16string_view text, double maxWidth,
                             const std::function<double(std::u16string_view)>& widthOf, char16_t mark);

// The room the screen leaves a message box's text, in the box's font's units.
struct MessageArea
{
    // Where the box wraps an ordinary message.
    double width = 0;
    // The widest text the box can take and still fit on the screen.
    double widestWidth = 0;
    // The tallest text the box can take and still show its button on the screen.
    double height = 0;
    double lineHeight = 0;
};

// How many lines the box shows the text in when it wraps it at blanks and after the mark, at the
// given width; line ends ("\n", "\r\n") start a new line.
std::size_t wrappedLines(std::u16string_view text, double width,
                         const std::function<double(std::u16string_view)>& widthOf, char16_t mark);

// The text as the box shows it: its long runs broken at the area's width (breakLongRuns); where that
// is taller than the area, broken at the widest width instead, so the box grows wider before it grows
// too tall. Only where even that is too tall, the middle of the longest run without blanks (a path,
// as a rule) gives way to "…", as few characters as make it fit, so the start and the end of the
// path, and the rest of the message, stay as they were. A text with no such run gives way in its
// middle the same way.
struct FittedMessage
{
    std::u16string text;
    // The width it was broken at: the area's width, or its widest.
    double width = 0;
};
FittedMessage fitMessage(std::u16string_view text, const MessageArea& area,
                         const std::function<double(std::u16string_view)>& widthOf, char16_t mark);

} // namespace tamberly
