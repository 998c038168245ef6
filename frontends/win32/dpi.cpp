// Twips to Win32 pixels at each window's resolution.

#include "dpi.h"

namespace tamberly {

namespace {

// Converts twips to pixels and finds the resolution to do it with. The newer user32 calls are
// looked up at run time through dpiCalls, and each function that uses one has a fallback for a
// system without it, so a null pointer there is an expected state.
constexpr UINT DefaultDpi = 96;
constexpr int TwipsPerInch = 1440;

// Calls newer than the oldest system the program starts on, looked up once.
struct DpiCalls
{
    decltype(&GetDpiForWindow) forWindow = nullptr;
    decltype(&GetDpiForSystem) forSystem = nullptr;
    decltype(&AdjustWindowRectExForDpi) adjustRect = nullptr;

    DpiCalls()
    {
        // user32 is already loaded, so this takes no reference and nothing needs freeing.
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (!user32)
            return;
        forWindow = reinterpret_cast<decltype(forWindow)>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
        forSystem = reinterpret_cast<decltype(forSystem)>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")));
        adjustRect = reinterpret_cast<decltype(adjustRect)>(
            reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")));
    }
};

const DpiCalls& dpiCalls()
{
    static const DpiCalls calls;
    return calls;
}

} // namespace

UINT systemDpi()
{
    if (dpiCalls().forSystem)
        return dpiCalls().forSystem();
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : DefaultDpi;
}

int twipsToPixels(int twips, UINT dpi)
{
    // MulDiv multiplies in 64 bits and rounds to the nearest: 255 twips at 144 dpi are 25.5,
    // giving 26.
    return MulDiv(twips, static_cast<int>(dpi), TwipsPerInch);
}

RECT pixelRect(const TwipsRect& twips, UINT dpi)
{
    const int left = twipsToPixels(twips.left, dpi);
    const int top = twipsToPixels(twips.top, dpi);
    // Width and height are converted on their own, so controls of equal size in twips stay equal
    // in pixels wherever they stand.
    return {left, top, left + twipsToPixels(twips.width, dpi), top + twipsToPixels(twips.height, dpi)};
}

UINT windowDpi(HWND window)
{
    // GetDpiForWindow returns 0 for an invalid window, which ends in the same default as a missing
    // call.
    const UINT dpi = window && dpiCalls().forWindow ? dpiCalls().forWindow(window) : 0;
    return dpi ? dpi : DefaultDpi;
}

LOGFONTW dialogFont(UINT dpi)
{
    LOGFONTW logFont{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    // Whole pixels toward zero, as the system sizes its own 8-point font (16 pixels at 144 dpi):
    // rounded up, the widest captions would outgrow their controls.
    logFont.lfHeight = logFont.lfHeight * static_cast<LONG>(dpi) / static_cast<LONG>(systemDpi());
    return logFont;
}

void adjustWindowRect(RECT& rect, DWORD style, DWORD exStyle, UINT dpi)
{
    // FALSE means the window has no menu bar. The fallback takes no resolution, so there dpi has
    // no effect.
    if (dpiCalls().adjustRect)
        dpiCalls().adjustRect(&rect, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

} // namespace tamberly
