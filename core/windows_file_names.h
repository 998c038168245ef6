// The file names a Windows folder refuses, and why.

#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tamberly {

// The longest name a Windows folder holds, in UTF-16 units.
inline constexpr std::size_t WindowsMaxFileNameLength = 255;

// Why Windows cannot take this as the name of a file: one longer than WindowsMaxFileNameLength, a name
// it keeps for a device (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, in any case and with any
// extension), a character it does not allow in a name (< > : " / \ | ? * and the control characters),
// or a dot or blank at the end, which it would silently drop. Nothing when the name is fit.
std::optional<std::u16string_view> windowsFileNameRefusal(std::u16string_view fileName);

} // namespace tamberly
