// Breaks a message's long words so its box stays as wide as the screen allows.

#pragma once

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

} // namespace tamberly
