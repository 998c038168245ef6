#include "controls.h"

#include "length_rules.h"
#include "window.h"

#include <commctrl.h>

namespace tamberly {

namespace {

LRESULT CALLBACK dialogKeysProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR)
{
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, dialogKeysProcedure, 0);
    } else if (message == WM_GETDLGCODE && lParam) {
        LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if ((key->message == WM_KEYDOWN || key->message == WM_CHAR) &&
            (key->wParam == VK_TAB || key->wParam == VK_RETURN || key->wParam == VK_ESCAPE))
            code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        return code;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

int CALLBACK breakAnywhere(LPWSTR, int current, int, int code)
{
    // Every character is a word of its own.
    return code == WB_ISDELIMITER ? FALSE : current;
}

} // namespace

int checkValue(HWND box)
{
    switch (SendMessageW(box, BM_GETCHECK, 0, 0)) {
    case BST_UNCHECKED:
        return Unchecked;
    case BST_CHECKED:
        return Checked;
    default:
        return Grayed;
    }
}

void setVisible(HWND control, bool visible)
{
    const bool shown = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown == visible)
        return;
    if (!visible && GetFocus() == control) {
        const HWND window = GetParent(control);
        if (const HWND next = GetNextDlgTabItem(window, control, FALSE); next && next != control)
            SetFocus(next);
    }
    ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

HWND makeToolTips(HWND window)
{
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void addToolTip(HWND toolTips, HWND control, std::u16string_view text)
{
    if (!toolTips)
        return;
    std::wstring shown = wide(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = shown.data();
    SendMessageW(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void leaveDialogKeys(HWND edit)
{
    SetWindowSubclass(edit, dialogKeysProcedure, 0, 0);
}

void breakLinesAnywhere(HWND edit)
{
    SendMessageW(edit, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(breakAnywhere));
}

} // namespace tamberly
