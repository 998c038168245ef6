// Tests of the Win32 main window.

#include "described_controls.h"
#include "length_rules.h"
#include "password_generator.h"
#include "texts.h"
#include "view_helpers.h"
#include "wide_text.h"
#include "win_main_window.h"

#include <doctest/doctest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tamberly::testing {

namespace {

// doctest builds a new fixture for each run of a test case, and runs the case again for each
// SUBCASE, so a click or a text set in one row does not reach the next.
struct MainWindowFixture
{
    MainWindowFixture() { window.setEvents(events); }

    HWND control(MainWindowControl id) const { return window.control(id); }

    WinMainWindow window;
    RecordingMainWindowEvents events;
};

// What one control should look like. Places are left, top, width and height in twips, 1440 to the
// inch: at 96 dpi a pixel is 15 twips, so the Generate button's width of 1335 is 89 pixels.
struct ControlRow
{
    const char* name;
    MainWindowControl id;
    const wchar_t* className;
    std::u16string_view caption;
    TwipsPlace place;
};

// The layout table: kind, caption or starting text, and place of every control, in tab order.
const ControlRow controls[] = {
    {"cmdGen",
     MainWindowControl::GenerateButton,
     WC_BUTTONW,
     u"Сгенерировать пароль",
     {5160, 120, 1335, 495}},
    {"cmdQuit", MainWindowControl::QuitButton, WC_BUTTONW, u"Выход", {5520, 2520, 855, 375}},
    {"txtdlin", MainWindowControl::LengthBox, WC_EDITW, u"8", {1560, 1560, 495, 285}},
    {"lblLong", MainWindowControl::LengthLabel, WC_STATICW, u"Длина пароля:", {360, 1560, 1215, 255}},
    {"txtPass", MainWindowControl::PasswordBox, WC_EDITW, u"", {240, 120, 4815, 1215}},
    {"chkRandomDlina",
     MainWindowControl::RandomLengthCheck,
     WC_BUTTONW,
     u"Случайное число символов    (Максимум-254 символа)",
     {120, 1920, 4575, 195}},
    {"lblMax",
     MainWindowControl::MaximumLabel,
     WC_STATICW,
     u"(Максимум-254 символа)",
     {2160, 1560, 2055, 255}},
    {"cmdPrint", MainWindowControl::PrintButton, WC_BUTTONW, u"Печать", {5520, 2040, 855, 375}},
    {"chkBlag",
     MainWindowControl::EuphonyCheck,
     WC_BUTTONW,
     u"Благозвучность   (согласная-гласная)",
     {120, 2400, 3255, 195}},
    {"lblClear", MainWindowControl::ClearButton, WC_BUTTONW, u"Очистить", {5520, 1560, 855, 375}},
    {"cmdSave",
     MainWindowControl::SaveButton,
     WC_BUTTONW,
     u"  Сохранить        пароль ",
     {5280, 840, 1095, 495}},
    {"Комманда1",
     MainWindowControl::AboutButton,
     WC_BUTTONW,
     u"О программе и авторе",
     {360, 2760, 2175, 375}},
};

} // namespace

TEST_CASE_FIXTURE(MainWindowFixture, "each control of the main window has its kind, caption and place")
{
    // The expected pixels follow the window's own resolution, so the table holds on a scaled
    // screen as well.
    const UINT dpi = window.dpi();
    for (const ControlRow& row : controls) {
        SUBCASE(row.name)
        {
            const HWND shown = control(row.id);
            REQUIRE(shown);
            CHECK(hasClass(shown, row.className));
            CHECK(readable(windowText(shown)) == readable(row.caption));
            // Both rectangles are compared as text, so a failure prints the two places.
            CHECK(describe(placeInParent(shown)) == describe(expectedPixels(row.place, dpi)));
            // Zero would mean that the control was given no font and draws in the system font.
            CHECK(SendMessageW(shown, WM_GETFONT, 0, 0) != 0);
        }
    }
}

TEST_CASE_FIXTURE(MainWindowFixture,
                  "the main window's client area has its size and its fixed place on the screen")
{
    const UINT dpi = window.dpi();
    RECT client{};
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    // Together with the corner in screen coordinates they give the rectangle on the screen.
    GetClientRect(window.handle(), &client);
    POINT origin{0, 0};
    ClientToScreen(window.handle(), &origin);
    // This is the client area without caption and border. At 96 dpi it is 438 by 223 pixels, with
    // its corner at 290, 240.
    const RECT expected = expectedPixels({4350, 3600, 6570, 3345}, dpi);
    const RECT shown{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    CHECK(describe(shown) == describe(expected));
    CHECK(readable(windowText(window.handle())) == readable(u"Генератор паролей"));
}

TEST_CASE_FIXTURE(MainWindowFixture, "the main window and its controls carry their styles")
{
    // The bits in set must all be there and those in clear must all be missing; a zero asks for
    // nothing. The row holds a window handle and not a control id, since the first row is the main
    // window itself.
    struct Row
    {
        const char* name;
        HWND window;
        LONG set;
        LONG clear;
    };
    const Row rows[] = {
        // A caption only: no system menu, so no close box, and a border that does not resize.
        {"frmGen", window.handle(), WS_CAPTION, WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX},
        {"cmdGen default", control(MainWindowControl::GenerateButton),
         BS_DEFPUSHBUTTON | BS_MULTILINE | WS_TABSTOP, 0},
        {"cmdSave two lines", control(MainWindowControl::SaveButton), BS_MULTILINE | WS_TABSTOP,
         BS_DEFPUSHBUTTON},
        {"txtPass read-only without scroll bars", control(MainWindowControl::PasswordBox),
         ES_MULTILINE | ES_READONLY | WS_TABSTOP, WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL},
        {"txtdlin one line", control(MainWindowControl::LengthBox), WS_TABSTOP, ES_MULTILINE | ES_READONLY},
        {"chkRandomDlina", control(MainWindowControl::RandomLengthCheck), BS_AUTOCHECKBOX | WS_TABSTOP, 0},
        {"lblLong takes no focus", control(MainWindowControl::LengthLabel), 0, WS_TABSTOP},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // Compared with the whole mask, because a style such as WS_CAPTION is made of two bits
            // and one of them alone must not pass.
            CHECK((style(row.window) & row.set) == row.set);
            CHECK((style(row.window) & row.clear) == 0);
        }
    }
}

namespace {

// Called for each top-level window of the thread. The parameter points to a pair: first is the
// owner to look for, second receives the tool tips control. A tool tips control is a popup owned
// by the window and not its child, hence the test of the owner.
BOOL CALLBACK findToolTips(HWND window, LPARAM found)
{
    auto* result = reinterpret_cast<std::pair<HWND, HWND>*>(found);
    if (hasClass(window, TOOLTIPS_CLASSW) && GetWindow(window, GW_OWNER) == result->first)
        result->second = window;
    // TRUE keeps the enumeration going, so with several matches the last one stays.
    return TRUE;
}

// The tool tip the window's tool tips control holds for the control.
std::u16string toolTipOf(HWND window, HWND control)
{
    std::pair<HWND, HWND> found{window, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), findToolTips, reinterpret_cast<LPARAM>(&found));
    REQUIRE(found.second);
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window;
    // A tool is known by its window and its id together. The lookup relies on the window having
    // registered each tool with the control's handle as the id.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    // The control writes the text into this buffer; the message's first parameter tells it how
    // many characters fit.
    tool.lpszText = text;
    SendMessageW(found.second, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    return fromWide(text);
}

} // namespace

TEST_CASE_FIXTURE(MainWindowFixture, "the two text boxes carry their tool tips")
{
    CHECK(readable(toolTipOf(window.handle(), control(MainWindowControl::LengthBox))) == "Длина пароля:");
    CHECK(readable(toolTipOf(window.handle(), control(MainWindowControl::PasswordBox))) == "Ваш пароль:");
}

TEST_CASE_FIXTURE(MainWindowFixture, "the main window starts with its values")
{
    CHECK(window.lengthText() == u"8");
    CHECK(window.passwordText().empty());
    CHECK(int(window.euphonyValue()) == 1);
    CHECK(int(window.randomLengthValue()) == 0);
    // No length limit on the length box.
    CHECK(SendMessageW(control(MainWindowControl::LengthBox), EM_GETLIMITTEXT, 0, 0) > 0x10000);
}

TEST_CASE_FIXTURE(MainWindowFixture, "the check box values reach the view as the rules read them")
{
    const HWND box = control(MainWindowControl::RandomLengthCheck);
    // A click makes an automatic check box change its own state. This one starts cleared and goes
    // to 1; the euphony box starts checked and goes to 0.
    SendMessageW(box, BM_CLICK, 0, 0);
    CHECK(int(window.randomLengthValue()) == 1);
    SendMessageW(control(MainWindowControl::EuphonyCheck), BM_CLICK, 0, 0);
    CHECK(int(window.euphonyValue()) == 0);
}

TEST_CASE_FIXTURE(MainWindowFixture,
                  "Tab goes round the controls in their order and skips a hidden length box")
{
    // The order of the layout table without its two labels, which are no tab stops.
    const std::vector<int> expected = {
        controlId(MainWindowControl::GenerateButton),    controlId(MainWindowControl::QuitButton),
        controlId(MainWindowControl::LengthBox),         controlId(MainWindowControl::PasswordBox),
        controlId(MainWindowControl::RandomLengthCheck), controlId(MainWindowControl::PrintButton),
        controlId(MainWindowControl::EuphonyCheck),      controlId(MainWindowControl::ClearButton),
        controlId(MainWindowControl::SaveButton),        controlId(MainWindowControl::AboutButton),
    };
    // The window must be visible here: IsWindowVisible is false for any child of a hidden window,
    // so the check of the hidden controls further down would prove nothing.
    window.show();
    CHECK(joined(tabRound(window.handle(), control(MainWindowControl::GenerateButton))) == joined(expected));

    window.setLengthInputVisible(false);
    std::vector<int> withoutLength = expected;
    // Hiding the length input also hides two labels, but they are not in the round, so one id is
    // all that drops out.
    std::erase(withoutLength, controlId(MainWindowControl::LengthBox));
    CHECK(joined(tabRound(window.handle(), control(MainWindowControl::GenerateButton))) ==
          joined(withoutLength));
    for (const MainWindowControl hidden :
         {MainWindowControl::LengthBox, MainWindowControl::MaximumLabel, MainWindowControl::LengthLabel})
        CHECK_FALSE(IsWindowVisible(control(hidden)));

    // Showing the input again must put the length box back in its old place in the round and not
    // at its end.
    window.setLengthInputVisible(true);
    CHECK(joined(tabRound(window.handle(), control(MainWindowControl::GenerateButton))) == joined(expected));
}

TEST_CASE_FIXTURE(MainWindowFixture,
                  "labels and check boxes are teal; the password box keeps the system's colours")
{
    struct Row
    {
        const char* name;
        MainWindowControl id;
        COLORREF colour;
    };
    // A read-only edit control asks its parent for colours as a label does and would by default
    // get the grey of a dialog. The last row therefore expects the system's window colour, which
    // on many desktops is white.
    const Row rows[] = {
        {"lblLong", MainWindowControl::LengthLabel, RGB(0, 128, 128)},
        {"lblMax", MainWindowControl::MaximumLabel, RGB(0, 128, 128)},
        {"chkRandomDlina", MainWindowControl::RandomLengthCheck, RGB(0, 128, 128)},
        {"chkBlag", MainWindowControl::EuphonyCheck, RGB(0, 128, 128)},
        {"txtPass", MainWindowControl::PasswordBox, GetSysColor(COLOR_WINDOW)},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const StaticColours colours = staticColours(window.handle(), control(row.id));
            // The brush fills the control and the other colour lies behind the letters. If they
            // differed, the text would stand on a strip of its own.
            CHECK(colours.brush == row.colour);
            CHECK(colours.textBackground == row.colour);
        }
    }
    // The window's own area is painted with the brush of its class, so its colour is read from
    // there and must match that of the labels.
    const auto background = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window.handle(), GCLP_HBRBACKGROUND));
    LOGBRUSH logBrush{};
    GetObjectW(background, sizeof logBrush, &logBrush);
    CHECK(logBrush.lbColor == RGB(0, 128, 128));
}

TEST_CASE_FIXTURE(MainWindowFixture, "each button's press reaches its command")
{
    struct Row
    {
        const char* name;
        MainWindowControl id;
        const char* command;
    };
    const Row rows[] = {
        {"cmdGen", MainWindowControl::GenerateButton, "generate"},
        {"cmdQuit", MainWindowControl::QuitButton, "quit"},
        {"cmdPrint", MainWindowControl::PrintButton, "print"},
        {"lblClear", MainWindowControl::ClearButton, "clear"},
        {"cmdSave", MainWindowControl::SaveButton, "save"},
        {"Комманда1", MainWindowControl::AboutButton, "about"},
    };
    window.show();
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            SendMessageW(control(row.id), BM_CLICK, 0, 0);
            pumpPending();
            // The calls are joined into one text, so a command that came twice, or came with
            // another, fails as well.
            CHECK(joined(events.calls) == row.command);
        }
    }
}

TEST_CASE_FIXTURE(MainWindowFixture,
                  "Enter generates unless a command button has the focus; Esc quits from anywhere")
{
    struct Row
    {
        const char* name;
        MainWindowControl focus;
        WPARAM key;
        const char* command;
    };
    // The focus decides what Enter does: a focused push button takes it for itself, and from the
    // other controls it goes to Generate. A check box has the button class too, but it is no
    // command button, so Enter on it generates. Esc gives the same command wherever the focus is.
    const Row rows[] = {
        {"Enter in the length box", MainWindowControl::LengthBox, VK_RETURN, "generate"},
        {"Enter in the password box", MainWindowControl::PasswordBox, VK_RETURN, "generate"},
        {"Enter on a check box", MainWindowControl::EuphonyCheck, VK_RETURN, "generate"},
        {"Enter on Generate", MainWindowControl::GenerateButton, VK_RETURN, "generate"},
        {"Enter on Print", MainWindowControl::PrintButton, VK_RETURN, "print"},
        {"Enter on Save", MainWindowControl::SaveButton, VK_RETURN, "save"},
        {"Esc in the length box", MainWindowControl::LengthBox, VK_ESCAPE, "quit"},
        {"Esc in the password box", MainWindowControl::PasswordBox, VK_ESCAPE, "quit"},
        {"Esc on Print", MainWindowControl::PrintButton, VK_ESCAPE, "quit"},
    };
    window.show();
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            pressKey(control(row.focus), row.key);
            CHECK(joined(events.calls) == row.command);
        }
    }
}

TEST_CASE_FIXTURE(MainWindowFixture, "Tab leaves the password box for the next control")
{
    window.show();
    // A multi-line edit control can claim Tab as input, so leaving it by Tab needs a test of its
    // own. The random length check box is next in the tab order.
    pressKey(control(MainWindowControl::PasswordBox), VK_TAB);
    CHECK(GetFocus() == control(MainWindowControl::RandomLengthCheck));
    CHECK(events.calls.empty());
}

TEST_CASE_FIXTURE(MainWindowFixture, "a close request from the window system quits")
{
    // The default handling of WM_CLOSE destroys the window. Here the request must become a quit
    // event, and the window must still exist afterwards.
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    CHECK(joined(events.calls) == "quit");
    CHECK(IsWindow(window.handle()));
}

TEST_CASE_FIXTURE(MainWindowFixture,
                  "a new screen resolution lays the window out again and keeps its password")
{
    window.setPasswordText(u"Kos-bere+09");
    RECT suggested{};
    GetWindowRect(window.handle(), &suggested);
    const UINT dpi = window.dpi();
    // The message carries the resolution the window already has and its present rectangle. It
    // still runs the layout again, and each control must come out at the same pixels as before.
    // Both halves of the first parameter hold the resolution, one for each axis.
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    CHECK(readable(window.passwordText()) == "Kos-bere+09");
    for (const ControlRow& row : controls) {
        CAPTURE(row.name);
        CHECK(describe(placeInParent(control(row.id))) == describe(expectedPixels(row.place, dpi)));
    }
}

TEST_CASE_FIXTURE(MainWindowFixture, "the timer ticks into the events")
{
    // Three ticks show that the timer repeats and did not fire just once.
    CHECK(pumpUntil([this] { return events.ticks >= 3; }));
}

TEST_CASE_FIXTURE(MainWindowFixture, "the password box shows every 254-character password whole")
{
    // Passwords of one character repeated, for each character the generators use, and of the
    // pronounceable pattern for each consonant and vowel; a "-" or "+" every tenth place shows
    // whether lines break there instead of where the line is full.
    std::vector<std::u16string> passwords;
    // One character over and over gives the extremes of width: the widest letter needs the most
    // lines.
    for (const char16_t c : MixedAlphabet)
        passwords.emplace_back(254, c);
    for (const char16_t consonant : ConsonantPool) {
        for (const char16_t vowel : VowelPool) {
            std::u16string password(254, consonant);
            password[0] = upperCase(consonant);
            // The vowels go to the odd places and the consonant stays at the even ones, with a
            // capital at the start: "k" and "o" give "Kokoko...".
            for (std::size_t i = 1; i < password.size(); i += 2)
                password[i] = vowel;
            passwords.push_back(password);
        }
    }
    for (const char16_t mark : {u'-', u'+'}) {
        std::u16string password(254, u'W');
        // The marks stand at 9, 19 and so on up to 249, which makes 25 of them between runs of
        // nine wide letters.
        for (std::size_t i = 9; i < password.size(); i += 10)
            password[i] = mark;
        passwords.push_back(password);
    }

    const HWND box = control(MainWindowControl::PasswordBox);
    // Lines the box holds whole in the font it shows the password in.
    const auto wholeLines = [box] {
        // Measured again for each password, since the box may change its font with the text. A
        // fresh device context has the system font selected, so the box's font goes in first, and
        // the old one goes back before the release.
        const HDC dc = GetDC(box);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(box, dc);
        RECT text{};
        // The rectangle the box lays its text out in, which can be smaller than its client area.
        SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
        REQUIRE(metrics.tmHeight > 0);
        // Whole-number division drops a line that would show in part: a height of 80 with lines of
        // 13 gives 6.
        return (text.bottom - text.top) / metrics.tmHeight;
    };

    for (const std::u16string& password : passwords) {
        window.setPasswordText(password);
        CHECK(std::u16string(window.passwordText()) == password);
        INFO(readable(password));
        // The line count includes the lines made by wrapping. If it were larger than the number of
        // whole lines, the end of the password would be cut off, as the box has no scroll bars.
        CHECK(SendMessageW(box, EM_GETLINECOUNT, 0, 0) <= wholeLines());
    }
}

namespace {

// A button's frame takes up to three pixels at each edge; inside it only the caption and the focus
// rectangle are dark.
constexpr int ButtonFrame = 3;

// Each channel must be below 96, so black counts as dark, while teal with its two channels of 128
// does not, nor does a pale shade at the edge of a letter.
bool dark(COLORREF colour)
{
    return GetRValue(colour) < 0x60 && GetGValue(colour) < 0x60 && GetBValue(colour) < 0x60;
}

// Where the dark pixels of one line of a caption lie, in the button's client area.
struct InkLine
{
    // All four bounds are inclusive, so a line is right - left + 1 pixels wide.
    int top;
    int bottom;
    int left;
    int right;
};

// The lines of a button's caption as it paints them: runs of rows with dark pixels inside its frame.
std::vector<InkLine> captionLines(const Picture& picture)
{
    std::vector<InkLine> lines;
    bool inLine = false;
    for (int y = ButtonFrame; y < picture.height() - ButtonFrame; ++y) {
        // -1 says that no dark pixel has been found in this row yet.
        int left = -1;
        int right = -1;
        for (int x = ButtonFrame; x < picture.width() - ButtonFrame; ++x) {
            if (dark(picture.at(x, y))) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        // A blank row ends the line. Rows 8 to 16 and 20 to 28 with ink and 17 to 19 without give
        // two lines; two lines of text that touched would count as one.
        if (left < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.push_back({y, y, left, right});
        InkLine& line = lines.back();
        line.bottom = y;
        // The line grows to the widest reach of its rows, as a single row of pixels seldom touches
        // both ends of a word.
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, right);
        inLine = true;
    }
    return lines;
}

std::string describe(const std::vector<InkLine>& lines)
{
    std::string text;
    for (const InkLine& line : lines)
        text += "[rows " + std::to_string(line.top) + "-" + std::to_string(line.bottom) + ", columns " +
                std::to_string(line.left) + "-" + std::to_string(line.right) + "] ";
    return text;
}

// How wide the text is in the control's font.
int textWidth(HWND control, std::u16string_view text)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const std::wstring shown = wide(text);
    SIZE size{};
    // This is the width the text advances by, including the blank columns beside the letters, so
    // it can be a little more than the width of the ink.
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

} // namespace

TEST_CASE_FIXTURE(MainWindowFixture, "Save shows its caption as Generate does: a word a line, centred, whole")
{
    const HWND save = control(MainWindowControl::SaveButton);
    // Both buttons are as high, and on each line of either caption "р" reaches down: the lines stand at
    // the same heights when both captions are centred and whole.
    const std::vector<InkLine> reference = captionLines(Picture(control(MainWindowControl::GenerateButton)));
    INFO("Generate: " << describe(reference));
    REQUIRE(reference.size() == 2);
    const Picture picture(save);
    const std::vector<InkLine> lines = captionLines(picture);
    INFO("Save: " << describe(lines));
    REQUIRE(lines.size() == 2);
    // The words as painted, without the runs of spaces that the caption holds around and between
    // them.
    const std::u16string_view words[] = {u"Сохранить", u"пароль"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CAPTURE(i);
        CHECK(lines[i].top == reference[i].top);
        CHECK(lines[i].bottom == reference[i].bottom);
        // A word's ink is as wide as the word less the blank columns at its sides.
        const int ink = lines[i].right - lines[i].left + 1;
        CHECK(ink <= textWidth(save, words[i]));
        // A tighter lower limit would fail on letters with blank columns of their own; a looser
        // one would let a word with a cut-off end pass.
        CHECK(ink >= textWidth(save, words[i]) - 3);
        // As much room to the left as to the right, give or take the odd pixel.
        CHECK(std::abs(lines[i].left - (picture.width() - 1 - lines[i].right)) <= 1);
    }
    // The window text keeps the caption with its spaces, though the button paints it word by word.
    CHECK(readable(windowText(save)) == readable(texts::SaveCaption));
}

TEST_CASE_FIXTURE(MainWindowFixture, "Save draws the focus rectangle round its caption when it has the focus")
{
    const HWND save = control(MainWindowControl::SaveButton);
    window.show();
    // The focus goes elsewhere first, so the first picture shows Save without its rectangle.
    SetFocus(control(MainWindowControl::GenerateButton));
    pumpPending();
    const std::vector<InkLine> lines = captionLines(Picture(save));
    REQUIRE(lines.size() == 2);
    // The two words differ in width, so the caption reaches from the leftmost ink of either line
    // to the rightmost.
    const int captionLeft = std::min(lines[0].left, lines[1].left);
    const int captionRight = std::max(lines[0].right, lines[1].right);

    SetFocus(save);
    pumpPending();
    // Without the focus there would be no rectangle, and the comparisons below would say nothing
    // about how it is drawn.
    REQUIRE(GetFocus() == save);
    // The dotted rectangle adds a line of dark pixels above the caption and one below it, each wider
    // than the caption.
    const std::vector<InkLine> focused = captionLines(Picture(save));
    INFO("unfocused: " << describe(lines) << "focused: " << describe(focused));
    // The dotted sides of the rectangle put dark pixels beside the caption too, so the number of
    // runs is not fixed. The checks use just the first and the last, which hold the top and bottom
    // edges.
    REQUIRE(focused.size() >= 2);
    CHECK(focused.front().top < lines.front().top);
    CHECK(focused.back().bottom > lines.back().bottom);
    for (const InkLine* edge : {&focused.front(), &focused.back()}) {
        CHECK(edge->left < captionLeft);
        CHECK(edge->right > captionRight);
    }
}

namespace {

// Gathers each colour once, wherever it stands. Two buttons with different captions can thus be
// compared by the colours they use.
std::set<COLORREF> coloursOf(const Picture& picture)
{
    std::set<COLORREF> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.at(x, y));
    return colours;
}

} // namespace

TEST_CASE_FIXTURE(MainWindowFixture, "a pressed Save shows its caption in the colours of a pressed Generate")
{
    const HWND save = control(MainWindowControl::SaveButton);
    const HWND generate = control(MainWindowControl::GenerateButton);
    const std::set<COLORREF> released = coloursOf(Picture(save));
    // This message shows a button as pressed without clicking it, so no command runs. Both are
    // pressed for their pictures and released again before the checks.
    SendMessageW(save, BM_SETSTATE, TRUE, 0);
    SendMessageW(generate, BM_SETSTATE, TRUE, 0);
    const std::set<COLORREF> pressed = coloursOf(Picture(save));
    const std::set<COLORREF> reference = coloursOf(Picture(generate));
    SendMessageW(save, BM_SETSTATE, FALSE, 0);
    SendMessageW(generate, BM_SETSTATE, FALSE, 0);
    // The pressed look must differ from the released one; otherwise the comparison with Generate
    // could hold although pressing changed nothing.
    CHECK(pressed != released);
    CHECK(pressed == reference);
}

namespace {

// The height of the rows holding dark pixels.
int inkHeight(const std::vector<bool>& darkRows)
{
    const auto first = std::find(darkRows.begin(), darkRows.end(), true);
    const auto last = std::find(darkRows.rbegin(), darkRows.rend(), true);
    // Both ends are counted from the top. With ink in rows 1 and 3 of five, the search from the
    // end gives 4 and the one from the start gives 1, so the height is 3: a blank row in between
    // counts. Without ink the result is 0.
    return first == darkRows.end() ? 0
                                   : static_cast<int>(darkRows.rend() - last - (first - darkRows.begin()));
}

// One flag for each row of the picture, set as soon as a pixel in it is dark. inkHeight() turns
// the flags into a height, whether they come from the screen or from drawnRows().
std::vector<bool> darkRows(const Picture& picture)
{
    std::vector<bool> rows(static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            rows[static_cast<std::size_t>(y)] = rows[static_cast<std::size_t>(y)] || dark(picture.at(x, y));
    }
    return rows;
}

// The text drawn in the font, black on white, on a bitmap of its own.
std::vector<bool> drawnRows(HFONT font, const std::wstring& text)
{
    // The bitmap has a fixed size, and what does not fit is clipped, so the text must be short
    // enough for it.
    constexpr int Width = 300;
    constexpr int Height = 60;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = Width;
    // A negative height puts the top row first in memory, so row y starts at y * Width. At 32 bits
    // a pixel the rows have no padding between them.
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    REQUIRE(bitmap);
    const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, Width, Height};
    // A new bitmap is all zeros, which is black, so without the white fill each row would count as
    // dark.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 10, text.c_str(), static_cast<int>(text.size()));
    // GDI may hold drawing calls back in a batch. They must be finished before the pixels are read
    // straight from memory.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    std::vector<bool> rows(Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const DWORD pixel = pixels[y * Width + x];
            rows[static_cast<std::size_t>(y)] =
                rows[static_cast<std::size_t>(y)] ||
                dark(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
        }
    }
    SelectObject(dc, oldFont);
    // A bitmap cannot be deleted while it is selected, so the old objects go back first. Deleting
    // it also frees the pixels, which is why the rows are complete by now. The font belongs to the
    // caller and stays.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return rows;
}

} // namespace

TEST_CASE_FIXTURE(MainWindowFixture,
                  "a short password is drawn in the dialog font, a long one only as small as it must")
{
    const HWND box = control(MainWindowControl::PasswordBox);
    // Asks the box anew at each call, because a new password can bring another font.
    const auto boxFont = [box] { return reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)); };
    const auto dialogFont =
        reinterpret_cast<HFONT>(SendMessageW(control(MainWindowControl::GenerateButton), WM_GETFONT, 0, 0));
    const auto height = [](HFONT font) {
        LOGFONTW logFont{};
        GetObjectW(font, sizeof logFont, &logFont);
        // LOGFONT gives a character height as a negative number, so the sizes are compared without
        // their signs.
        return std::abs(logFont.lfHeight);
    };

    window.setPasswordText(u"Secejigu");
    CHECK(height(boxFont()) == height(dialogFont));
    // On screen the letters are as tall as the same text in the dialog font.
    const int shown = inkHeight(darkRows(Picture(box)));
    CHECK(shown > 0);
    // Comparing font heights alone would miss text that is scaled or cut off when painted, so the
    // ink on the screen is measured against the same text drawn separately.
    CHECK(shown == inkHeight(drawnRows(dialogFont, L"Secejigu")));

    // 254 wide letters do not fit at the normal size, so the font must shrink.
    window.setPasswordText(std::u16string(254, u'W'));
    CHECK(height(boxFont()) < height(dialogFont));

    // Back to a short one: back to the dialog font.
    window.setPasswordText(u"Rererere");
    CHECK(height(boxFont()) == height(dialogFont));
}

TEST_CASE_FIXTURE(MainWindowFixture, "the password box draws its text crisp in the window text colour")
{
    // Every character of the mixed alphabet, over and over to the longest length.
    std::u16string password;
    while (password.size() < static_cast<std::size_t>(MaxPasswordLength))
        password += MixedAlphabet[password.size() % MixedAlphabet.size()];
    window.setPasswordText(password);
    const HWND box = control(MainWindowControl::PasswordBox);
    RECT text{};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    const Picture picture(box);
    // Without smoothing each pixel is the text's colour or the box's: no paler shades in between.
    int textPixels = 0;
    int otherPixels = 0;
    // The text's rectangle is cut to the picture, so no pixel outside it is read.
    for (int y = std::max(0L, text.top); y < std::min<LONG>(picture.height(), text.bottom); ++y) {
        for (int x = std::max(0L, text.left); x < std::min<LONG>(picture.width(), text.right); ++x) {
            const COLORREF colour = picture.at(x, y);
            // Smoothed letters would have edge pixels that are neither the text's colour nor the
            // background's, and these end up in otherPixels.
            if (colour == GetSysColor(COLOR_WINDOWTEXT))
                ++textPixels;
            else if (colour != GetSysColor(COLOR_WINDOW))
                ++otherPixels;
        }
    }
    // An empty picture would have no stray shades either, so some text must have been drawn for
    // the next check to mean anything.
    CHECK(textPixels > 0);
    CHECK(otherPixels == 0);
}

} // namespace tamberly::testing

namespace tamberly::testing {

TEST_CASE_FIXTURE(MainWindowFixture, "the password box keeps its text in one block, wiped before each change")
{
    const HWND box = control(MainWindowControl::PasswordBox);
    // 240 characters, far more than either text that replaces it, so a rest of the old password
    // would show behind the new one.
    const std::u16string first = u"Zq7+Wx3-Kp9+Mn5-Rt2+Vb8-Hj4+Lf6-Dc1+Sg0-" + std::u16string(200, u'Q');
    const std::u16string second = u"Kos-bere+09";
    // A multi-line edit control gives out the handle of the memory that holds its text. The handle
    // still belongs to the box, so it is read and not freed.
    const auto block = [box] { return reinterpret_cast<HLOCAL>(SendMessageW(box, EM_GETHANDLE, 0, 0)); };
    // The block's characters up to its end, past the text's terminator too.
    const auto held = [](HLOCAL handle) {
        const auto* text = static_cast<const char16_t*>(LocalLock(handle));
        // Built with an explicit length, as reading up to the terminator would hide what lies
        // behind it.
        std::u16string all(text, LocalSize(handle) / sizeof(char16_t));
        LocalUnlock(handle);
        return all;
    };

    window.setPasswordText(first);
    const HLOCAL made = block();
    REQUIRE(made);
    // Room for the longest password and its terminator, 255 characters or 510 bytes, so that no
    // later password needs a larger block.
    CHECK(LocalSize(made) >= (254 + 1) * sizeof(char16_t));
    struct Row
    {
        const char* name;
        std::u16string_view text;
    };
    for (const Row row : {Row{"a shorter password", second}, Row{"Clear", u""}}) {
        SUBCASE(row.name)
        {
            window.setPasswordText(row.text);
            // The same handle shows that the box did not move to another block and leave the old
            // text behind in the first.
            CHECK(block() == made);
            std::u16string expected(row.text);
            // The text and then zeros to the end of the block: with 11 characters in a block of
            // 255, the other 244 must all be zero.
            expected.resize(LocalSize(made) / sizeof(char16_t), u'\0');
            CHECK(held(made) == expected);
            // What a screen reader reads, and nothing to undo.
            CHECK(windowText(box) == row.text);
            // An undo buffer could keep a copy of the replaced text outside the block.
            CHECK(SendMessageW(box, EM_CANUNDO, 0, 0) == FALSE);
            // What the box lays out and paints: the new text's one line, nothing of the old one's.
            CHECK(SendMessageW(box, EM_GETLINECOUNT, 0, 0) == 1);
            // Asks for the length of the line that holds character 0, which is the whole text
            // here: 11 for the shorter password and 0 after Clear.
            CHECK(SendMessageW(box, EM_LINELENGTH, 0, 0) == static_cast<LRESULT>(row.text.size()));
        }
    }
}

} // namespace tamberly::testing
