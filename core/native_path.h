// Paths as the system spells them: joining, parents and the text shown for them.

#pragma once

#include <string>
#include <string_view>

namespace tamberly {

// Paths the program opens are kept as the system spells them, so a name that is not valid text
// still leads to its own folder: UTF-16 units on Windows, as its wide calls take them, and bytes on
// Linux. Text is made from them only to show them.
#ifdef _WIN32
using NativePath = std::u16string;
#else
using NativePath = std::string;
#endif

// The path as the user reads it: what has no character of its own (a byte that is not UTF-8, half of
// a surrogate pair) is shown as U+FFFD.
std::u16string shownPath(const NativePath& path);

// The path a text names, for texts that are valid UTF-16 (a drive's root, a typed file name).
NativePath pathOfText(std::u16string_view text);

} // namespace tamberly
