// What the Win32 window tests share: places, styles and lookups of controls.

#pragma once

#include "stand_ins.h"
#include "utf.h"
#include "window.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tamberly::testing {

// A control's place in twips as the layout tables give it.
struct TwipsPlace
{
    int left;
    int top;
    int width;
    int height;
};

// 1440 twips to the inch, whatever the window's resolution.
inline RECT expectedPixels(const TwipsPlace& place, UINT dpi)
{
    const auto px = [dpi](int twips) { return MulDiv(twips, static_cast<int>(dpi), 1440); };
    return {px(place.left), px(place.top), px(place.left) + px(place.width),
            px(place.top) + px(place.height)};
}

// Where the control stands in its window's client area.
inline RECT placeInParent(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline std::string describe(const RECT& rect)
{
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ") " +
           std::to_string(rect.right - rect.left) + " x " + std::to_string(rect.bottom - rect.top);
}

inline std::string readable(std::u16string_view text)
{
    return toUtf8(text);
}

// A list as one text, so a failed check shows both sides.
template <typename Item> std::string joined(const std::vector<Item>& items)
{
    std::string text;
    for (const Item& item : items) {
        if (!text.empty())
            text += ", ";
        if constexpr (std::is_arithmetic_v<Item>)
            text += std::to_string(item);
        else
            text += item;
    }
    return text;
}

inline std::wstring className(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

inline bool hasClass(HWND window, const wchar_t* expected)
{
    return lstrcmpiW(className(window).c_str(), expected) == 0;
}

inline LONG style(HWND window)
{
    return GetWindowLongW(window, GWL_STYLE);
}

// Hands pending messages to their windows as the program's loop does, until the condition holds or
// the time is up; true when it held.
inline bool pumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!Window::dialogMessage(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void pumpPending()
{
    pumpUntil([] { return true; }, std::chrono::milliseconds(0));
}

// A key pressed while the control has the focus, through the program's message loop.
inline void pressKey(HWND focus, WPARAM key)
{
    SetFocus(focus);
    MSG message{focus, WM_KEYDOWN, key, 1, GetTickCount(), {}};
    if (!Window::dialogMessage(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    pumpPending();
}

// The colour of the brush a window gives a label, check box, option button or read-only box to paint
// its background with, and the background colour it sets for the text.
struct StaticColours
{
    COLORREF brush;
    COLORREF textBackground;
};

inline StaticColours staticColours(HWND window, HWND control)
{
    const HDC dc = GetDC(control);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    LOGBRUSH logBrush{};
    GetObjectW(brush, sizeof logBrush, &logBrush);
    const COLORREF background = GetBkColor(dc);
    ReleaseDC(control, dc);
    return {logBrush.lbColor, background};
}

// What a control paints in its client area, read back pixel by pixel; the control need not be on the
// screen.
class Picture
{
public:
    explicit Picture(HWND control)
    {
        RECT client{};
        GetClientRect(control, &client);
        m_width = client.right;
        m_height = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const HDC screen = GetDC(nullptr);
        const HDC dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        void* bits = nullptr;
        const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        REQUIRE(bitmap);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        m_pixels.assign(pixels, pixels + static_cast<std::size_t>(m_width) * m_height);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    COLORREF at(int x, int y) const
    {
        const DWORD pixel = m_pixels[static_cast<std::size_t>(y) * m_width + x];
        // A DIB pixel holds red in its third byte, a COLORREF in its first.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<DWORD> m_pixels;
};

// The controls Tab visits from the first one until it comes back to it, by their ids.
inline std::vector<int> tabRound(HWND window, HWND first)
{
    std::vector<int> ids{GetDlgCtrlID(first)};
    for (HWND next = GetNextDlgTabItem(window, first, FALSE); next && next != first && ids.size() < 64;
         next = GetNextDlgTabItem(window, next, FALSE))
        ids.push_back(GetDlgCtrlID(next));
    return ids;
}

} // namespace tamberly::testing
