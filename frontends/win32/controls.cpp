// What the Win32 windows' controls share: styles, tool tips, names for screen readers, own-drawn captions.

#include "controls.h"

#include "length_rules.h"
#include "message_layout.h"
#include "window.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

namespace tamberly {

namespace {

// Subclass procedure for a multi-line edit. It only changes the answer to WM_GETDLGCODE while a
// message is being weighed; a query with a null lParam carries no key and gets the edit's usual
// answer.
LRESULT CALLBACK dialogKeysProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR)
{
    if (message == WM_NCDESTROY) {
        // The subclass comes off at the window's last message, with the same procedure and id that
        // leaveDialogKeys installed; the message still goes on to the edit below.
        RemoveWindowSubclass(edit, dialogKeysProcedure, 0);
    } else if (message == WM_GETDLGCODE && lParam) {
        LRESULT code = DefSubclassProc(edit, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        // Only Tab, Enter and Esc lose the flags, so the dialog manager moves the focus or presses
        // a button for them; for other keys the edit's own answer stands.
        if ((key->message == WM_KEYDOWN || key->message == WM_CHAR) &&
            (key->wParam == VK_TAB || key->wParam == VK_RETURN || key->wParam == VK_ESCAPE))
            code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        return code;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

// For the left and right searches the answer is the position asked about, so a line may end there;
// no character counts as a delimiter to be skipped.
int CALLBACK breakAnywhere(LPWSTR, int current, int, int code)
{
    // Every character is a word of its own.
    return code == WB_ISDELIMITER ? FALSE : current;
}

// A no-break space is not in the set, so collapseBlanks leaves it in the caption.
bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Turns custom-draw flags into one theme state. Several flags can be set at once and the first
// match wins: a pressed button under the mouse has both CDIS_SELECTED and CDIS_HOT and becomes
// PBS_PRESSED. The default look comes last, from the window style.
int pushButtonState(HWND button, UINT itemState)
{
    if (itemState & CDIS_DISABLED)
        return PBS_DISABLED;
    if (itemState & CDIS_SELECTED)
        return PBS_PRESSED;
    if (itemState & CDIS_HOT)
        return PBS_HOT;
    if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        return PBS_DEFAULTED;
    return PBS_NORMAL;
}

} // namespace

CheckValue checkValue(HWND box)
{
    switch (SendMessageW(box, BM_GETCHECK, 0, 0)) {
    case BST_UNCHECKED:
        return CheckValue::Unchecked;
    case BST_CHECKED:
        return CheckValue::Checked;
    // BST_INDETERMINATE ends here, and so would any unexpected answer.
    default:
        return CheckValue::Grayed;
    }
}

// The control must already exist and have its parent. The label is a child of the same parent,
// which destroys it, and it lacks WS_VISIBLE. A window later put between the two in z-order would
// break the link.
void nameForAssistiveTechnology(HWND control, std::u16string_view name)
{
    const std::wstring text = wide(name);
    const HWND label = CreateWindowExW(0, WC_STATICW, text.c_str(), WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0,
                                       GetParent(control), reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)),
                                       GetModuleHandleW(nullptr), nullptr);
    if (!label)
        return;
    // Just before the control in z-order: SetWindowPos puts the label after the window given.
    const HWND previous = GetWindow(control, GW_HWNDPREV);
    // With nothing before the control, the label goes to the top of the z-order, which is again
    // just before it.
    SetWindowPos(label, previous ? previous : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void setVisible(HWND control, bool visible)
{
    // The control's own style bit is read, because IsWindowVisible also answers no while the
    // parent is still hidden.
    const bool shown = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown == visible)
        return;
    // The focus moves before the control hides, since a hidden window would otherwise keep the
    // keyboard. If the search comes back to the control itself, there is no other tab stop and the
    // focus stays.
    if (!visible && GetFocus() == control) {
        const HWND window = GetParent(control);
        if (const HWND next = GetNextDlgTabItem(window, control, FALSE); next && next != control)
            SetFocus(next);
    }
    ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

int longestTextWidth(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // The work area leaves out the task bar: one 1920 pixels wide gives 960.
    return (monitor.rcWork.right - monitor.rcWork.left) / 2;
}

std::u16string withLineBreaks(std::u16string_view text, HFONT font, int maxWidth)
{
    // Runs are measured in the font the text will be shown in, and the measure lives until
    // breakLongRuns returns.
    const TextMeasure measure(font);
    return breakLongRuns(
        text, maxWidth, [&measure](std::u16string_view piece) { return measure.width(piece); }, u'\n');
}

TextMeasure::TextMeasure(HFONT font) : m_dc(GetDC(nullptr))
{
    // Without a font m_old stays null, and the destructor then has nothing to put back. The caller
    // keeps ownership of the font, which must outlive this object.
    if (font)
        m_old = SelectObject(m_dc, font);
}

TextMeasure::~TextMeasure()
{
    // The old font goes back before the context is released, so the caller's font is no longer
    // selected and can be deleted.
    if (m_old)
        SelectObject(m_dc, m_old);
    ReleaseDC(nullptr, m_dc);
}

double TextMeasure::width(std::u16string_view piece) const
{
    // The size starts at zero, so a failed measurement gives a width of 0.
    SIZE size{};
    GetTextExtentPoint32W(m_dc, reinterpret_cast<const wchar_t*>(piece.data()),
                          static_cast<int>(piece.size()), &size);
    return static_cast<double>(size.cx);
}

HWND makeToolTips(HWND window)
{
    // The window given owns the tool tip window, which is destroyed with it. TTS_ALWAYSTIP shows
    // tips while the window is inactive, and TTS_NOPREFIX keeps an ampersand in a path or name.
    return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

namespace {

void addTool(HWND toolTips, HWND control, wchar_t* text)
{
    // When makeToolTips failed, the controls simply go without tips.
    if (!toolTips)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is the control itself, named by its handle, and the tool tip subclasses it to see
    // its mouse messages, so no code has to relay them. The parent in hwnd receives the
    // notifications.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    SendMessageW(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace

void addToolTip(HWND toolTips, HWND control, std::u16string_view text)
{
    // The structure wants a writable pointer, hence the local copy; the tool tip keeps its own
    // text, so this one may end with the call.
    std::wstring shown = wide(text);
    addTool(toolTips, control, shown.data());
}

void addToolTipAskingText(HWND toolTips, HWND control)
{
    // This is a marker, not a pointer to a text: it makes the tool tip ask the parent each time.
    addTool(toolTips, control, LPSTR_TEXTCALLBACKW);
}

void leaveDialogKeys(HWND edit)
{
    SetWindowSubclass(edit, dialogKeysProcedure, 0, 0);
}

void breakLinesAnywhere(HWND edit)
{
    SendMessageW(edit, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(breakAnywhere));
}

// A blank is only remembered when met and written before the next word, so blanks at either end
// never appear: "  Save   as " becomes "Save as".
std::wstring collapseBlanks(std::wstring_view caption)
{
    std::wstring collapsed;
    bool blank = false;
    for (const wchar_t c : caption) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !collapsed.empty())
            collapsed += L' ';
        blank = false;
        collapsed += c;
    }
    return collapsed;
}

bool drawsOwnCaption(HWND control)
{
    // A longer class name is cut to fit, and still differs from "Button".
    wchar_t name[16] = {};
    GetClassNameW(control, name, static_cast<int>(std::size(name)));
    if (lstrcmpiW(name, WC_BUTTONW) != 0)
        return false;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    // The button types are values of a masked field, not separate bits, so they are compared and
    // not tested with &.
    const LONG type = style & BS_TYPEMASK;
    if ((type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) || !(style & BS_MULTILINE))
        return false;
    const std::wstring caption = wide(windowText(control));
    // A caption that collapsing leaves unchanged is left to the button to draw.
    return collapseBlanks(caption) != caption;
}

LRESULT drawOwnCaption(const NMCUSTOMDRAW& draw)
{
    // The button draws its face; the caption and the focus rectangle, which lies over it, are drawn
    // here.
    if (draw.dwDrawStage != CDDS_PREPAINT)
        return CDRF_DODEFAULT;
    const HWND button = draw.hdr.hwndFrom;
    const HDC dc = draw.hdc;
    const std::wstring caption = collapseBlanks(wide(windowText(button)));
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    const int oldMode = SetBkMode(dc, TRANSPARENT);

    RECT face{};
    GetClientRect(button, &face);
    const HTHEME theme = GetWindowTheme(button);
    const int state = pushButtonState(button, draw.uItemState);
    RECT content = face;
    if (theme) {
        GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, state, &face, &content);
    } else {
        // The classic face: a default button's black outline, then the raised edge; a pressed
        // caption moves down and right.
        const bool isDefault = (GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        // A default button loses 3 pixels on each side, one for the outline and two for the edge:
        // a 75 by 23 face leaves 69 by 17.
        InflateRect(&content, isDefault ? -3 : -2, isDefault ? -3 : -2);
    }
    // Copied before the shift below, so the focus rectangle stays in place while a pressed caption
    // moves.
    RECT focus = content;
    if (!theme && (draw.uItemState & CDIS_SELECTED))
        OffsetRect(&content, 1, 1);

    // DrawTextW does not centre a wrapped caption from top to bottom: it is measured and placed.
    constexpr UINT format = DT_CENTER | DT_WORDBREAK;
    RECT text = content;
    // DT_CALCRECT draws nothing; it only sets the rectangle to the wrapped caption's size.
    DrawTextW(dc, caption.c_str(), -1, &text, format | DT_CALCRECT);
    const int height = text.bottom - text.top;
    // The full width comes back, because DT_CENTER centres within the rectangle drawn in. A
    // caption 26 high in a content 40 high starts 7 pixels down.
    text.left = content.left;
    text.right = content.right;
    text.top = content.top + (content.bottom - content.top - height) / 2;
    text.bottom = text.top + height;
    if (theme) {
        DrawThemeText(theme, dc, BP_PUSHBUTTON, state, caption.c_str(), -1, format, 0, &text);
    } else {
        const COLORREF oldColour =
            SetTextColor(dc, GetSysColor(draw.uItemState & CDIS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawTextW(dc, caption.c_str(), -1, &text, format);
        SetTextColor(dc, oldColour);
    }

    // The system hides focus rectangles until the keyboard is used, and the button's interface
    // state says whether that holds now.
    if ((draw.uItemState & CDIS_FOCUS) && !(SendMessageW(button, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS))
        DrawFocusRect(dc, &focus);
    // The context belongs to the button, so its mode and font go back as they were.
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    return CDRF_SKIPDEFAULT;
}

LONG lineHeight(HWND window, HFONT font)
{
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // Ascent plus descent, without the extra leading a font may suggest between lines.
    return metrics.tmHeight;
}

} // namespace tamberly
