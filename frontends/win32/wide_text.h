// Texts between the core's UTF-16 and the wide Win32 calls.

#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tamberly {

// Texts in the core are UTF-16, as are the wide calls: the same code units on both sides.
std::wstring wide(std::u16string_view text);
std::u16string fromWide(std::wstring_view text);
std::u16string windowText(HWND window);

} // namespace tamberly
