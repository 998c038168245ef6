// The Win32 password box's copy request: Ctrl+C, Ctrl+Insert and its menu's Copy.

#pragma once

#include <windows.h>

namespace tamberly {

// What the password box sends its window for Ctrl+C, Ctrl+Insert and its context menu's Copy.
inline constexpr UINT PasswordCopyRequest = WM_APP + 1;

// The edit's own copy puts the selection on the clipboard as text anyone may keep; this one leaves
// the copy to the program, which puts it there as a secret.
void reportCopies(HWND edit);

} // namespace tamberly
