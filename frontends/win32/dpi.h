// Twips to Win32 pixels at each window's resolution.

#pragma once

#include <windows.h>

namespace tamberly {

// A place in twips from the client area's top-left corner.
struct TwipsRect
{
    int left;
    int top;
    int width;
    int height;
};

// 1440 twips make an inch: 15 to a pixel at 96 dpi.
int twipsToPixels(int twips, UINT dpi);
RECT pixelRect(const TwipsRect& twips, UINT dpi);

// The resolution of the screen a window stands on, and of the system; 96 where the system cannot
// say (before Windows 10 1607).
UINT windowDpi(HWND window);
UINT systemDpi();
// The system's dialog font as the windows use it at a resolution.
LOGFONTW dialogFont(UINT dpi);
// The window rectangle for a client rectangle at a resolution.
void adjustWindowRect(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

} // namespace tamberly
