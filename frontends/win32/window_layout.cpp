// The Win32 window layer's layout: the controls at their places in twips, the dialog font and the
// client area, all at the window's present resolution.

#include "window.h"

#include "controls.h"
#include "runtime_error.h"
#include "texts.h"

#include <commctrl.h>

namespace tamberly {

HWND Window::addControl(const wchar_t* className, std::u16string_view text, DWORD style, int id,
                        const TwipsRect& place, DWORD exStyle)
{
    const std::wstring caption = wide(text);
    const HWND control = CreateWindowExW(
        exStyle, className, caption.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!control)
        throw RuntimeError(std::u16string(texts::InternalError) + u"CreateWindowExW");
    m_controls.push_back({control, place});
    placeControl(m_controls.back(), dpi());
    return control;
}

HWND Window::addLabel(std::u16string_view caption, int id, const TwipsRect& place)
{
    const bool twoLines = twipsToPixels(place.height, dpi()) >= 2 * lineHeight(m_window, m_font);
    return addControl(WC_STATICW, caption, SS_NOPREFIX | (twoLines ? SS_LEFT : SS_LEFTNOWORDWRAP), id, place);
}

HWND Window::addDropDownList(int id, const TwipsRect& place, int listHeight)
{
    const HWND list = addControl(WC_COMBOBOXW, u"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, id, place);
    m_controls.back().listHeight = listHeight;
    placeControl(m_controls.back(), dpi());
    return list;
}

HWND Window::toolTips()
{
    if (!m_toolTips)
        m_toolTips = makeToolTips(m_window);
    return m_toolTips;
}

void Window::placeControl(const Control& control, UINT windowDpi)
{
    SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    RECT rect = pixelRect(control.place, windowDpi);
    rect.bottom += twipsToPixels(control.listHeight, windowDpi);
    SetWindowPos(control.window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (control.listHeight > 0) {
        // The closed list is as high as its font makes it; its item height sets it to its place's.
        // Systems differ in what the height they report back means, so the correction goes by what
        // each setting did to the list's height.
        const int target = twipsToPixels(control.place.height, windowDpi);
        auto itemHeight =
            static_cast<int>(SendMessageW(control.window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        for (int attempt = 0; attempt < 3 && itemHeight > 0; ++attempt) {
            RECT shown{};
            GetWindowRect(control.window, &shown);
            const int excess = (shown.bottom - shown.top) - target;
            if (excess == 0 || itemHeight <= excess)
                break;
            itemHeight -= excess;
            SendMessageW(control.window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
        }
    }
    InvalidateRect(control.window, nullptr, TRUE);
}

void Window::makeFont()
{
    // The system's dialog font, at the size it has on this window's screen.
    const LOGFONTW logFont = dialogFont(dpi());
    const HFONT font = CreateFontIndirectW(&logFont);
    if (!font)
        return;
    if (m_font)
        DeleteObject(m_font);
    m_font = font;
}

void Window::resizeWindow()
{
    const UINT windowDpi = dpi();
    RECT rect{0, 0, twipsToPixels(m_clientWidth, windowDpi), twipsToPixels(m_clientHeight, windowDpi)};
    adjustWindowRect(rect, static_cast<DWORD>(GetWindowLongW(m_window, GWL_STYLE)),
                     static_cast<DWORD>(GetWindowLongW(m_window, GWL_EXSTYLE)), windowDpi);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    int left = 0;
    int top = 0;
    if (const POINT* origin = clientOrigin()) {
        left = twipsToPixels(origin->x, windowDpi) + rect.left;
        top = twipsToPixels(origin->y, windowDpi) + rect.top;
    } else {
        flags |= SWP_NOMOVE;
    }
    SetWindowPos(m_window, nullptr, left, top, rect.right - rect.left, rect.bottom - rect.top, flags);
}

void Window::applyLayout()
{
    const UINT windowDpi = dpi();
    for (const Control& control : m_controls)
        placeControl(control, windowDpi);
}

} // namespace tamberly
