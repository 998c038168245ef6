#pragma once

#include <string>
#include <string_view>

namespace tamberly {

// The form in which the system takes a path whole, past 260 characters: "\\?\C:\folder" or
// "\\?\UNC\server\share\folder". That form skips the system's own clean-up, so the path is made
// absolute and its "." and ".." steps and doubled separators are resolved here; a name is otherwise
// kept exactly as given. A path already in that form, or a device path ("\\.\"), is kept as it is.
std::wstring longPath(std::wstring_view path);

// A name inside a folder given in any form, with one separator between them.
std::wstring longPathIn(std::wstring_view folder, std::wstring_view name);

} // namespace tamberly
