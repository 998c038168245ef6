// Tests that the Win32 windows hold only the controls they are described with, and that each caption
// fits its control at 96 and 144 dpi.

#include "controls.h"
#include "described_controls.h"
#include "view_helpers.h"
#include "wide_text.h"
#include "win_main_window.h"
#include "win_save_dialog.h"

#include <doctest/doctest.h>

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tamberly::testing {

namespace {

// Each control the test knows, with the lines its caption takes; 0 for a control with no caption.
template <typename Control> struct Expected
{
    const char* name;
    Control control;
    int lines;
};

// The two tall buttons and the tall label and option wrap their captions by design.
const Expected<MainWindowControl> MainWindowExpected[] = {
    {"cmdGen", MainWindowControl::GenerateButton, 2},
    {"cmdQuit", MainWindowControl::QuitButton, 1},
    {"txtdlin", MainWindowControl::LengthBox, 1},
    {"lblLong", MainWindowControl::LengthLabel, 1},
    {"txtPass", MainWindowControl::PasswordBox, 0},
    {"chkRandomDlina", MainWindowControl::RandomLengthCheck, 1},
    {"lblMax", MainWindowControl::MaximumLabel, 1},
    {"cmdPrint", MainWindowControl::PrintButton, 1},
    {"chkBlag", MainWindowControl::EuphonyCheck, 1},
    {"lblClear", MainWindowControl::ClearButton, 1},
    {"cmdSave", MainWindowControl::SaveButton, 2},
    {"Комманда1", MainWindowControl::AboutButton, 1},
};

const Expected<SaveDialogControl> SaveDialogExpected[] = {
    {"dirEd", SaveDialogControl::FolderList, 0},   {"stgOther", SaveDialogControl::OtherOption, 2},
    {"stgDoc", SaveDialogControl::DocOption, 1},   {"stgTxt", SaveDialogControl::TxtOption, 1},
    {"txtName", SaveDialogControl::NameBox, 1},    {"lblName", SaveDialogControl::NameLabel, 1},
    {"cmdOK", SaveDialogControl::OkButton, 1},     {"cmdCancel", SaveDialogControl::CancelButton, 1},
    {"txtHave", SaveDialogControl::PurposeBox, 1}, {"lblHave", SaveDialogControl::PurposeLabel, 2},
    {"dskEd", SaveDialogControl::DriveList, 0},
};

// The window's own controls, by their ids; each invisible label that names the control after it for
// screen readers must carry that control's accessible name.
std::vector<int> controlIds(HWND window, std::span<const ControlDescription> described)
{
    std::vector<int> ids;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) != -1) {
            ids.push_back(GetDlgCtrlID(child));
            continue;
        }
        const HWND named = GetWindow(child, GW_HWNDNEXT);
        REQUIRE(named);
        CAPTURE(GetDlgCtrlID(named));
        CHECK((hasClass(child, WC_STATICW) && !IsWindowVisible(child)));
        const auto name = std::find_if(described.begin(), described.end(), [&](const ControlDescription& c) {
            return !c.accessibleName.empty() && readable(windowText(child)) == readable(c.accessibleName);
        });
        CHECK(name != described.end());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

template <typename Control> std::vector<int> describedIds(std::span<const ControlDescription> described)
{
    std::vector<int> ids;
    for (std::size_t index = 0; index < described.size(); ++index)
        ids.push_back(controlId(static_cast<Control>(index)));
    std::sort(ids.begin(), ids.end());
    return ids;
}

template <typename Control> std::vector<int> expectedIds(std::span<const Expected<Control>> expected)
{
    std::vector<int> ids;
    for (const Expected<Control>& row : expected)
        ids.push_back(controlId(row.control));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A caption as its control draws it: the text, the box it is drawn in at the control's own dpi, how
// DrawTextW lays it out there, and the control's font.
struct Caption
{
    std::wstring text;
    RECT area;
    UINT format;
    HFONT font;
};

std::wstring withoutTrailingBlanks(std::wstring text)
{
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

SIZE textSize(HDC dc, const std::wstring& text, int width, UINT format)
{
    RECT rect{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &rect, format | DT_CALCRECT | DT_NOPREFIX);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Caption captionOf(HWND control)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const LONG controlStyle = style(control);
    std::wstring text = wide(windowText(control));
    RECT area{};
    GetClientRect(control, &area);
    if (hasClass(control, WC_EDITW)) {
        // Between the edit's margins, the client area's height.
        const auto margins = static_cast<DWORD>(SendMessageW(control, EM_GETMARGINS, 0, 0));
        area.left += LOWORD(margins);
        area.right -= HIWORD(margins);
        return {text, area, DT_SINGLELINE, font};
    }
    if (hasClass(control, WC_STATICW)) {
        const bool wraps = (controlStyle & SS_TYPEMASK) == SS_LEFT;
        return {text, area, wraps ? UINT{DT_WORDBREAK} : UINT{DT_SINGLELINE}, font};
    }
    const LONG type = controlStyle & BS_TYPEMASK;
    const UINT lines = (controlStyle & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        // Inside the raised edge, and a default button's outline; each run of blanks parts two words.
        if (const HTHEME theme = GetWindowTheme(control)) {
            const HDC dc = GetDC(control);
            RECT face = area;
            GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, PBS_NORMAL, &face, &area);
            ReleaseDC(control, dc);
        } else {
            const int edge = type == BS_DEFPUSHBUTTON ? 3 : 2;
            InflateRect(&area, -edge, -edge);
        }
        return {collapseBlanks(text), area, lines | DT_CENTER, font};
    }
    // A check box or option button: beside its box, which takes what a one-line twin of the control
    // needs beyond its caption.
    const HWND twin = CreateWindowExW(0, WC_BUTTONW, withoutTrailingBlanks(text).c_str(),
                                      WS_CHILD | static_cast<DWORD>(type), 0, 0, 0, 0, GetParent(control),
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
    REQUIRE(twin);
    SendMessageW(twin, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SIZE ideal{};
    SendMessageW(twin, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
    DestroyWindow(twin);
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, font);
    const SIZE oneLine = textSize(dc, withoutTrailingBlanks(text), 0, DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    area.left += ideal.cx - oneLine.cx;
    return {text, area, lines, font};
}

// The area scaled from the control's dpi to another, as the window scales places and margins.
RECT scaled(const RECT& area, UINT from, UINT to)
{
    const auto px = [&](LONG value) { return MulDiv(value, static_cast<int>(to), static_cast<int>(from)); };
    return {px(area.left), px(area.top), px(area.right), px(area.bottom)};
}

struct Fit
{
    int lines;
    SIZE size;
    SIZE room;
};

// Lays the caption out in the window's font for the dpi, in the area the control would have there.
Fit layOut(const Caption& caption, UINT controlDpi, UINT dpi)
{
    const LOGFONTW logFont = dialogFont(dpi);
    const HFONT font = CreateFontIndirectW(&logFont);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const RECT area = scaled(caption.area, controlDpi, dpi);
    const SIZE room{area.right - area.left, area.bottom - area.top};
    const std::wstring text =
        caption.format & DT_SINGLELINE ? withoutTrailingBlanks(caption.text) : caption.text;
    const SIZE size = textSize(dc, text, room.cx, caption.format & ~DT_CENTER);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return {static_cast<int>(size.cy / metrics.tmHeight), size, room};
}

template <typename Control>
void checkCaptions(const Window& window, std::span<const Expected<Control>> expected,
                   const std::function<HWND(Control)>& controlOf)
{
    for (const UINT dpi : {96u, 144u}) {
        for (const Expected<Control>& row : expected) {
            if (row.lines == 0)
                continue;
            const std::string name = row.name;
            CAPTURE(name);
            CAPTURE(dpi);
            const Caption caption = captionOf(controlOf(row.control));
            REQUIRE(!caption.text.empty());
            LOGFONTW shown{};
            GetObjectW(caption.font, sizeof shown, &shown);
            CHECK(shown.lfHeight == dialogFont(window.dpi()).lfHeight);
            const Fit fit = layOut(caption, window.dpi(), dpi);
            CAPTURE(fit.size.cx);
            CAPTURE(fit.size.cy);
            CAPTURE(fit.room.cx);
            CAPTURE(fit.room.cy);
            CHECK(fit.lines == row.lines);
            CHECK(fit.size.cx <= fit.room.cx);
            CHECK(fit.size.cy <= fit.room.cy);
        }
    }
}

} // namespace

TEST_CASE("the main window holds the controls it is described with, and no other")
{
    RecordingMainWindowEvents events;
    WinMainWindow window;
    window.setEvents(events);
    const auto ids = controlIds(window.handle(), MainWindowControls);
    CHECK(joined(ids) == joined(describedIds<MainWindowControl>(MainWindowControls)));
    CHECK(joined(expectedIds<MainWindowControl>(MainWindowExpected)) ==
          joined(describedIds<MainWindowControl>(MainWindowControls)));
}

TEST_CASE("the save dialog holds the controls it is described with, and no other")
{
    RecordingSaveDialogEvents events;
    WinSaveDialog dialog{events};
    const auto ids = controlIds(dialog.handle(), SaveDialogControls);
    CHECK(joined(ids) == joined(describedIds<SaveDialogControl>(SaveDialogControls)));
    CHECK(joined(expectedIds<SaveDialogControl>(SaveDialogExpected)) ==
          joined(describedIds<SaveDialogControl>(SaveDialogControls)));
}

TEST_CASE("each caption of the main window fits its control at 96 and 144 dpi")
{
    RecordingMainWindowEvents events;
    WinMainWindow window;
    window.setEvents(events);
    checkCaptions<MainWindowControl>(window, MainWindowExpected,
                                     [&](MainWindowControl control) { return window.control(control); });
}

TEST_CASE("each caption of the save dialog fits its control at 96 and 144 dpi")
{
    RecordingSaveDialogEvents events;
    WinSaveDialog dialog{events};
    checkCaptions<SaveDialogControl>(dialog, SaveDialogExpected,
                                     [&](SaveDialogControl control) { return dialog.control(control); });
}

} // namespace tamberly::testing
