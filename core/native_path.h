#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tamberly {

// Paths the program opens are kept as the system spells them (bytes on Linux, UTF-16 on Windows),
// so a name that is not valid text still leads to its own folder. Text is made from them only to
// show them.

// The path as the user reads it: what has no character of its own (a byte that is not UTF-8, half of
// a surrogate pair) is shown as U+FFFD.
std::u16string shownPath(const std::filesystem::path& path);

// The path a text names, for texts that are valid UTF-16 (a drive's root, a typed file name).
std::filesystem::path pathOfText(std::u16string_view text);

} // namespace tamberly
