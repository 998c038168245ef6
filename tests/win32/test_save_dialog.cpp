// Tests of the Win32 save dialog.

#include "described_controls.h"
#include "view_helpers.h"
#include "win_save_dialog.h"

#include <doctest/doctest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tamberly::testing {

namespace {

// Gives each test a dialog with three drives, the second one selected, and a folder three levels
// deep with two subfolders. doctest builds a new fixture for each run of a test case, and so for
// each subcase, which keeps one row's clicks from reaching the next.
struct SaveDialogFixture
{
    SaveDialogFixture()
    {
        dialog.setDrives({u"a:", u"c: [System]", u"d:"});
        dialog.setDriveIndex(1);
        dialog.showFolder(listing);
    }

    HWND control(SaveDialogControl id) const { return dialog.control(id); }

    // The folder list's entries as it shows them.
    std::vector<std::string> listTexts() const
    {
        const HWND list = control(SaveDialogControl::FolderList);
        std::vector<std::string> texts;
        const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // LB_GETTEXTLEN leaves out the closing null that LB_GETTEXT writes; that null lands on
            // the string's own terminator, so no extra character is needed.
            std::u16string text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), u'\0');
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            texts.push_back(readable(text));
        }
        return texts;
    }

    // LB_SETCURSEL sends no notification to the dialog, so highlighting an entry raises no event
    // by itself.
    void highlight(LRESULT entry) const
    {
        SendMessageW(control(SaveDialogControl::FolderList), LB_SETCURSEL, entry, 0);
    }

    // As the list reports a double-click on its highlighted entry.
    void doubleClick(LRESULT entry) const
    {
        // The notification below carries the list's id and handle but no entry number, so the
        // highlight is what tells the dialog which folder is meant.
        highlight(entry);
        const HWND list = control(SaveDialogControl::FolderList);
        SendMessageW(dialog.handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(list));
    }

    // The current path, then the chain of folders down to it, then its subfolders. The list
    // numbers them straight through, and the tests rely on that: 0 is C:\, 1 Users, 2 Анна, 3
    // Documents, 4 Фото.
    const FolderListing listing{
        u"C:\\Users\\Анна",
        {{u"C:\\", u"C:\\"}, {u"Users", u"C:\\Users"}, {u"Анна", u"C:\\Users\\Анна"}},
        {{u"Documents", u"C:\\Users\\Анна\\Documents"}, {u"Фото", u"C:\\Users\\Анна\\Фото"}}};
    // Declared before the dialog, which is constructed with it, so that it is made first and
    // destroyed last.
    RecordingSaveDialogEvents events;
    WinSaveDialog dialog{events};
};

struct ControlRow
{
    const char* name;
    SaveDialogControl id;
    const wchar_t* className;
    std::u16string_view caption;
    // In twips, 1440 to the inch, so the table holds at any dpi; at 96 dpi 15 twips make one
    // pixel.
    TwipsPlace place;
};

// The layout table, in tab order.
const ControlRow controls[] = {
    {"dirEd", SaveDialogControl::FolderList, WC_LISTBOXW, u"", {120, 120, 2175, 2115}},
    {"stgOther",
     SaveDialogControl::OtherOption,
     WC_BUTTONW,
     u"Другой формат: (введите имя файла и расширение)",
     {2520, 1680, 2655, 555}},
    {"stgDoc", SaveDialogControl::DocOption, WC_BUTTONW, u"Документ Microsoft Word", {2520, 720, 2415, 255}},
    {"stgTxt",
     SaveDialogControl::TxtOption,
     WC_BUTTONW,
     u"Текстовый документ (.txt)",
     {2520, 1200, 2415, 375}},
    {"txtName", SaveDialogControl::NameBox, WC_EDITW, u"MyPassword", {1080, 2400, 3975, 375}},
    {"lblName", SaveDialogControl::NameLabel, WC_STATICW, u"Имя файла ", {120, 2520, 900, 255}},
    {"cmdOK", SaveDialogControl::OkButton, WC_BUTTONW, u"\u041E\u041A", {4200, 3120, 855, 375}},
    {"cmdCancel", SaveDialogControl::CancelButton, WC_BUTTONW, u"Отмена", {3120, 3120, 975, 375}},
    {"txtHave", SaveDialogControl::PurposeBox, WC_EDITW, u"Для всего", {1080, 3000, 1815, 375}},
    {"lblHave", SaveDialogControl::PurposeLabel, WC_STATICW, u"Для чего пароль", {120, 3000, 855, 495}},
    {"dskEd", SaveDialogControl::DriveList, WC_COMBOBOXW, u"c: [System]", {2640, 120, 2175, 315}},
};

} // namespace

TEST_CASE_FIXTURE(SaveDialogFixture, "each control of the save dialog has its kind, caption and place")
{
    const UINT dpi = dialog.dpi();
    for (const ControlRow& row : controls) {
        SUBCASE(row.name)
        {
            const HWND shown = control(row.id);
            REQUIRE(shown);
            CHECK(hasClass(shown, row.className));
            // For the drive list the window text is the selected entry, so its row depends on the
            // drive index the fixture sets.
            CHECK(readable(windowText(shown)) == readable(row.caption));
            CHECK(describe(placeInParent(shown)) == describe(expectedPixels(row.place, dpi)));
            // WM_GETFONT returns null for a control still using the system font, so a nonzero
            // result shows that a font was set.
            CHECK(SendMessageW(shown, WM_GETFONT, 0, 0) != 0);
        }
    }
}

TEST_CASE_FIXTURE(SaveDialogFixture, "the save dialog has its caption, size and a close box only")
{
    RECT client{};
    GetClientRect(dialog.handle(), &client);
    // The size is that of the client area, without caption and border: at 96 dpi 5280 by 3570
    // twips come to 352 by 238 pixels.
    const RECT expected = expectedPixels({0, 0, 5280, 3570}, dialog.dpi());
    CHECK(describe(client) == describe(expected));
    CHECK(readable(windowText(dialog.handle())) == readable(u"Сохранить пароль"));
    // WS_CAPTION is made of two bits, so the result is compared with the whole mask; a nonzero
    // test would accept a window with a border alone.
    CHECK((style(dialog.handle()) & (WS_CAPTION | WS_SYSMENU)) == (WS_CAPTION | WS_SYSMENU));
    CHECK((style(dialog.handle()) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0);
    CHECK(GetWindow(dialog.handle(), GW_OWNER) == nullptr);
    // Neither button answers to Enter or Esc.
    CHECK(GetDlgItem(dialog.handle(), IDOK) == nullptr);
    // IDOK and IDCANCEL are the ids the dialog manager sends for Enter and Esc, so a button with
    // one of them would be pressed by the key.
    CHECK(GetDlgItem(dialog.handle(), IDCANCEL) == nullptr);
}

TEST_CASE_FIXTURE(SaveDialogFixture, "the save dialog's controls carry their styles")
{
    struct Row
    {
        const char* name;
        SaveDialogControl id;
        // Bits that must all be present; those in `clear` must all be absent. Zero in either asks
        // for nothing.
        LONG set;
        LONG clear;
    };
    // WS_GROUP on stgOther starts the option group and the next WS_GROUP, on txtName, ends it.
    // stgDoc must not carry it, or the group would split and two options could be chosen at once.
    // For cmdOK one bit is enough: BS_PUSHBUTTON is 0 and BS_DEFPUSHBUTTON is 1.
    const Row rows[] = {
        {"dirEd keeps its height and reports double-clicks", SaveDialogControl::FolderList,
         LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | WS_TABSTOP, 0},
        {"dskEd is a drop-down list", SaveDialogControl::DriveList, CBS_DROPDOWNLIST | WS_TABSTOP, 0},
        {"stgOther opens the group", SaveDialogControl::OtherOption, BS_AUTORADIOBUTTON | WS_GROUP, 0},
        {"stgDoc", SaveDialogControl::DocOption, BS_AUTORADIOBUTTON, WS_GROUP},
        {"txtName closes the group", SaveDialogControl::NameBox, WS_GROUP | WS_TABSTOP, ES_MULTILINE},
        {"cmdOK is no default button", SaveDialogControl::OkButton, WS_TABSTOP, BS_DEFPUSHBUTTON},
        {"lblHave takes no focus", SaveDialogControl::PurposeLabel, 0, WS_TABSTOP},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            CHECK((style(control(row.id)) & row.set) == row.set);
            CHECK((style(control(row.id)) & row.clear) == 0);
        }
    }
}

TEST_CASE_FIXTURE(SaveDialogFixture, "the save dialog starts with its values")
{
    CHECK(dialog.nameText() == u"MyPassword");
    CHECK(dialog.purposeText() == u"Для всего");
    CHECK(dialog.isChosen(FileOption::Txt));
    CHECK_FALSE(dialog.isChosen(FileOption::Doc));
    CHECK_FALSE(dialog.isChosen(FileOption::Other));
    // This selection comes from the fixture; the values checked above are the dialog's own.
    CHECK(SendMessageW(control(SaveDialogControl::DriveList), CB_GETCURSEL, 0, 0) == 1);
}

TEST_CASE_FIXTURE(SaveDialogFixture, "choosing an option un-chooses the others")
{
    SendMessageW(control(SaveDialogControl::DocOption), BM_CLICK, 0, 0);
    CHECK(dialog.isChosen(FileOption::Doc));
    CHECK_FALSE(dialog.isChosen(FileOption::Txt));
    SendMessageW(control(SaveDialogControl::OtherOption), BM_CLICK, 0, 0);
    CHECK(dialog.isChosen(FileOption::Other));
    CHECK_FALSE(dialog.isChosen(FileOption::Doc));
    // Choosing an option reports nothing to the events object; the choice is read through isChosen
    // when it is needed.
    CHECK(events.calls.empty());
}

TEST_CASE_FIXTURE(SaveDialogFixture,
                  "Tab goes round in tab order and enters the file types at the chosen one")
{
    // Tab passes over hidden controls, so the dialog must be on the screen before the round is
    // walked.
    dialog.show();
    // Seven of the eleven controls are stops: the two labels take no focus, and of the three
    // options only the chosen one is entered.
    const auto roundWith = [](SaveDialogControl option) {
        return std::vector<int>{
            controlId(SaveDialogControl::FolderList),   controlId(option),
            controlId(SaveDialogControl::NameBox),      controlId(SaveDialogControl::OkButton),
            controlId(SaveDialogControl::CancelButton), controlId(SaveDialogControl::PurposeBox),
            controlId(SaveDialogControl::DriveList)};
    };
    CHECK(joined(tabRound(dialog.handle(), control(SaveDialogControl::FolderList))) ==
          joined(roundWith(SaveDialogControl::TxtOption)));
    SendMessageW(control(SaveDialogControl::DocOption), BM_CLICK, 0, 0);
    CHECK(joined(tabRound(dialog.handle(), control(SaveDialogControl::FolderList))) ==
          joined(roundWith(SaveDialogControl::DocOption)));
}

TEST_CASE_FIXTURE(SaveDialogFixture, "the arrow keys move the choice round the file types")
{
    struct Row
    {
        const char* name;
        SaveDialogControl from;
        WPARAM key;
        SaveDialogControl to;
        FileOption chosen;
    };
    // The group in tab order: stgOther, stgDoc, stgTxt.
    const Row rows[] = {
        {"down from the last wraps to the first", SaveDialogControl::TxtOption, VK_DOWN,
         SaveDialogControl::OtherOption, FileOption::Other},
        {"up from the last", SaveDialogControl::TxtOption, VK_UP, SaveDialogControl::DocOption,
         FileOption::Doc},
        {"right from the first", SaveDialogControl::OtherOption, VK_RIGHT, SaveDialogControl::DocOption,
         FileOption::Doc},
        {"left from the first wraps to the last", SaveDialogControl::OtherOption, VK_LEFT,
         SaveDialogControl::TxtOption, FileOption::Txt},
    };
    dialog.show();
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            // The click chooses the starting option and, like a mouse click, gives it the focus
            // that the arrow key then moves.
            SendMessageW(control(row.from), BM_CLICK, 0, 0);
            pressKey(control(row.from), row.key);
            // Focus and choice must move together: an arrow key that moved only the focus would
            // leave the old file type chosen.
            CHECK(GetFocus() == control(row.to));
            CHECK(dialog.isChosen(row.chosen));
        }
    }
}

TEST_CASE_FIXTURE(SaveDialogFixture, "labels and option buttons are teal")
{
    for (const SaveDialogControl teal :
         {SaveDialogControl::NameLabel, SaveDialogControl::PurposeLabel, SaveDialogControl::OtherOption,
          SaveDialogControl::DocOption, SaveDialogControl::TxtOption}) {
        // The brush paints the control's surface and the text background the cells behind the
        // letters; if they differed, the caption would stand on a patch of another colour.
        const StaticColours colours = staticColours(dialog.handle(), control(teal));
        CHECK(colours.brush == RGB(0, 128, 128));
        CHECK(colours.textBackground == RGB(0, 128, 128));
    }
}

TEST_CASE_FIXTURE(SaveDialogFixture, "each action in the save dialog reaches its event")
{
    struct Row
    {
        const char* name;
        // Takes the fixture as an argument, so the rows need no captures and each runs against the
        // fixture of its own subcase.
        std::function<void(SaveDialogFixture&)> act;
        // The calls expected on the events object, in order; an empty list means the action must
        // report nothing.
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"OK",
         [](SaveDialogFixture& f) { SendMessageW(f.control(SaveDialogControl::OkButton), BM_CLICK, 0, 0); },
         {"ok"}},
        {"Cancel",
         [](SaveDialogFixture& f) {
             SendMessageW(f.control(SaveDialogControl::CancelButton), BM_CLICK, 0, 0);
         },
         {"cancel"}},
        {"the close box",
         [](SaveDialogFixture& f) { SendMessageW(f.dialog.handle(), WM_CLOSE, 0, 0); },
         {"closeBox"}},
        {"the user picks a drive",
         [](SaveDialogFixture& f) {
             const HWND list = f.control(SaveDialogControl::DriveList);
             // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification a user's pick would
             // cause is sent by hand after it.
             SendMessageW(list, CB_SETCURSEL, 2, 0);
             SendMessageW(f.dialog.handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(list));
         },
         {"drivePicked 2"}},
        {"a double-click on a subfolder opens it",
         [](SaveDialogFixture& f) { f.doubleClick(3); },
         {"folderOpened C:\\Users\\Анна\\Documents"}},
        {"a double-click on a folder above opens it",
         [](SaveDialogFixture& f) { f.doubleClick(0); },
         {"folderOpened C:\\"}},
        {"a double-click on the current folder does nothing",
         [](SaveDialogFixture& f) { f.doubleClick(2); },
         {}},
        {"Enter in the folder list opens the highlighted folder",
         [](SaveDialogFixture& f) {
             f.highlight(4);
             pressKey(f.control(SaveDialogControl::FolderList), VK_RETURN);
         },
         {"folderOpened C:\\Users\\Анна\\Фото"}},
        {"Enter in the name box does nothing",
         [](SaveDialogFixture& f) { pressKey(f.control(SaveDialogControl::NameBox), VK_RETURN); },
         {}},
        {"Enter on OK does nothing",
         [](SaveDialogFixture& f) { pressKey(f.control(SaveDialogControl::OkButton), VK_RETURN); },
         {}},
        {"Esc in the purpose box does nothing",
         [](SaveDialogFixture& f) { pressKey(f.control(SaveDialogControl::PurposeBox), VK_ESCAPE); },
         {}},
        {"a drive set from code is no pick",
         [](SaveDialogFixture& f) {
             // Index 0 differs from the fixture's 1, so the selection does change and the empty
             // result is not due to a call without effect.
             f.dialog.setDriveIndex(0);
             pumpPending();
         },
         {}},
    };
    dialog.show();
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            row.act(*this);
            // Delivers messages the action left in the queue, so that a late event is counted
            // before the calls are compared.
            pumpPending();
            CHECK(joined(events.calls) == joined(row.calls));
            // This holds for OK, Cancel and the close box as well: the dialog only reports them,
            // and hiding it is left to whoever receives the event.
            CHECK(IsWindowVisible(dialog.handle()));
        }
    }
}

TEST_CASE_FIXTURE(
    SaveDialogFixture,
    "the folder list shows the chain indented, then the subfolders, the current one highlighted")
{
    // Each level is indented by two blanks. Users is one level down and gets two, Анна gets four,
    // and the subfolders, one below the current folder, get six.
    const std::vector<std::string> expected = {"C:\\", "  Users", "    Анна", "      Documents",
                                               "      Фото"};
    CHECK(joined(listTexts()) == joined(expected));
    CHECK(SendMessageW(control(SaveDialogControl::FolderList), LB_GETCURSEL, 0, 0) == 2);
}

TEST_CASE_FIXTURE(SaveDialogFixture, "the drive list shows the drives and its closed height is its place's")
{
    const HWND list = control(SaveDialogControl::DriveList);
    CHECK(SendMessageW(list, CB_GETCOUNT, 0, 0) == 3);
    dialog.setDriveIndex(2);
    CHECK(readable(windowText(list)) == "d:");
    RECT shown{};
    GetWindowRect(list, &shown);
    // For a closed drop-down list the window rectangle covers the closed part alone. 315 twips
    // give 21 pixels at 96 dpi; at 144 dpi they give 31.5, which MulDiv rounds to 32.
    CHECK(shown.bottom - shown.top == MulDiv(315, static_cast<int>(dialog.dpi()), 1440));
    // Open, it shows every entry.
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    // The opened list is a window of its own, and its handle is needed to measure it. The call
    // fails unless cbSize is set beforehand.
    REQUIRE(GetComboBoxInfo(list, &info));
    dialog.show();
    SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
    RECT open{};
    GetClientRect(info.hwndList, &open);
    // Read with the list open, like the height above, and compared after closing it: three drives
    // need at least three entry heights.
    const auto entry = SendMessageW(list, CB_GETITEMHEIGHT, 0, 0);
    SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
    CHECK(open.bottom - open.top >= 3 * entry);
}

TEST_CASE_FIXTURE(SaveDialogFixture, "the open drive list is as wide as its longest entry")
{
    const std::u16string longest = u"e: [Резервная копия документов 2024]";
    // The long entry stands between two short ones, so a width taken from the first or the last
    // entry alone would fail.
    dialog.setDrives({u"c:", longest, u"f:"});
    const HWND list = control(SaveDialogControl::DriveList);
    const HDC dc = GetDC(list);
    // A fresh DC has the system font selected; without the list's own font the measured width
    // would not be that of the shown text.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    SIZE text{};
    GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(longest.c_str()),
                          static_cast<int>(longest.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    RECT closed{};
    GetWindowRect(list, &closed);
    // Guards the test's premise: if the text fitted the closed width, the last check would pass
    // without any widening.
    REQUIRE(text.cx > closed.right - closed.left);

    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    REQUIRE(GetComboBoxInfo(list, &info));
    dialog.show();
    SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
    pumpPending();
    RECT open{};
    GetClientRect(info.hwndList, &open);
    SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
    // The client width leaves out the list's border, so the comparison is with the room the
    // entries really have.
    CHECK(open.right - open.left >= text.cx);
}

TEST_CASE_FIXTURE(SaveDialogFixture, "a folder name cut short in the folder list shows whole in its tool tip")
{
    const std::u16string longName = std::u16string(40, u'W') + u" резервные копии";
    // Replaces the fixture's listing, so here entry 2 is the long name and entry 3 the short one.
    dialog.showFolder({u"C:\\Users",
                       {{u"C:\\", u"C:\\"}, {u"Users", u"C:\\Users"}},
                       {{longName, u"C:\\Users\\" + longName}, {u"Анна", u"C:\\Users\\Анна"}}});
    dialog.show();
    const HWND list = control(SaveDialogControl::FolderList);
    // What the tool tip asks for while the mouse rests on an entry.
    const auto tipOver = [&](LRESULT entry) {
        RECT rect{};
        SendMessageW(list, LB_GETITEMRECT, entry, reinterpret_cast<LPARAM>(&rect));
        POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(list, &centre);
        // The request names the list but no entry, so the dialog has only the mouse position to
        // tell which name is meant. LB_GETITEMRECT gives client coordinates, hence the conversion
        // to the screen first.
        SetCursorPos(centre.x, centre.y);
        NMTTDISPINFOW info{};
        info.hdr.code = TTN_GETDISPINFOW;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(list);
        info.uFlags = TTF_IDISHWND;
        SendMessageW(dialog.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        // A null text means that the dialog offered no tip; it is turned into an empty string for
        // the checks.
        return info.lpszText ? std::u16string(reinterpret_cast<const char16_t*>(info.lpszText)) : u"";
    };
    CHECK(readable(tipOver(2)) == readable(longName));
    // Names the list shows whole have no tool tip.
    CHECK(tipOver(3).empty());
    CHECK(tipOver(1).empty());
}

TEST_CASE_FIXTURE(
    SaveDialogFixture,
    "a folder name wider than half the screen wraps in its tool tip and shows whole, at 96 and 144 dpi")
{
    std::u16string longName;
    // One piece is 21 characters, so the loop stops at 231 and the cut brings it to 219. The name
    // has no blank, so word wrapping alone finds no place to break it.
    while (longName.size() < 219)
        longName += u"Резервные_копии_2024-";
    longName.resize(219);
    dialog.showFolder(
        {u"C:\\Users", {{u"C:\\", u"C:\\"}, {u"Users", u"C:\\Users"}}, {{longName, u"C:\\Users\\x"}}});
    dialog.show();
    const HWND list = control(SaveDialogControl::FolderList);
    HWND tips = nullptr;
    // The callback cannot capture, so `tips` serves both ways: it goes in holding the dialog's
    // handle, the owner to look for, and is overwritten with the tool tip that has that owner. If
    // it still holds the dialog afterwards, none was found.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            if (hasClass(window, TOOLTIPS_CLASSW) &&
                GetWindow(window, GW_OWNER) == *reinterpret_cast<HWND*>(found))
                *reinterpret_cast<HWND*>(found) = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&(tips = dialog.handle())));
    REQUIRE(tips != dialog.handle());
    LOGFONTW systemFont{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(tips, WM_GETFONT, 0, 0)), sizeof systemFont, &systemFont);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(dialog.handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const int halfWorkArea = (monitor.rcWork.right - monitor.rcWork.left) / 2;

    // The system gives the tip a font half as big again at 144 dpi; the screen keeps its pixels.
    for (const int dpi : {96, 144}) {
        SUBCASE(std::to_string(dpi).c_str())
        {
            LOGFONTW scaled = systemFont;
            scaled.lfHeight = MulDiv(systemFont.lfHeight, dpi, 96);
            const HFONT font = CreateFontIndirectW(&scaled);
            // Set before the text is asked for, so that breaks measured in the tip's font are
            // measured in this one. A height of -12 becomes -18 at 144 dpi.
            SendMessageW(tips, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

            RECT rect{};
            SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect));
            POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            ClientToScreen(list, &centre);
            SetCursorPos(centre.x, centre.y);
            NMTTDISPINFOW info{};
            info.hdr.code = TTN_GETDISPINFOW;
            info.hdr.hwndFrom = tips;
            info.hdr.idFrom = reinterpret_cast<UINT_PTR>(list);
            info.uFlags = TTF_IDISHWND;
            SendMessageW(dialog.handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
            REQUIRE(info.lpszText != nullptr);
            const std::wstring text = info.lpszText;

            // Every character of the name, in order, with line breaks alone put in.
            std::u16string joined;
            // The name itself holds no line break, so dropping them all must give it back
            // unchanged.
            for (const wchar_t c : text) {
                if (c != L'\n')
                    joined += static_cast<char16_t>(c);
            }
            CHECK(readable(joined) == readable(longName));
            // Laid out as the tip lays out its text: within its widest, every line whole.
            const int maxWidth = static_cast<int>(SendMessageW(tips, TTM_GETMAXTIPWIDTH, 0, 0));
            // TTM_GETMAXTIPWIDTH returns -1 when no widest is set, so this also shows that the
            // dialog has set one.
            CHECK(maxWidth == halfWorkArea);
            const HDC dc = GetDC(tips);
            const HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SIZE whole{};
            GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(longName.c_str()),
                                  static_cast<int>(longName.size()), &whole);
            RECT laidOut{0, 0, halfWorkArea, 0};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &laidOut,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(tips, dc);
            const auto lines = 1 + std::count(text.begin(), text.end(), L'\n');
            CAPTURE(readable(std::u16string(text.begin(), text.end())));
            // With DT_CALCRECT a word wider than the rectangle widens it, so a line that is too
            // long shows up here as a larger right edge.
            CHECK(laidOut.right <= halfWorkArea);
            // Had DrawTextW wrapped a line on its own, the text would stand taller than the line
            // breaks account for.
            CHECK(laidOut.bottom == lines * metrics.tmHeight);
            // No more lines than the name needs: each but the last is filled to near the width.
            CHECK(lines == (whole.cx + halfWorkArea - 1) / halfWorkArea);
            // The tip must let go of the font before it is deleted, or it would go on holding a
            // dead handle.
            SendMessageW(tips, WM_SETFONT, 0, FALSE);
            DeleteObject(font);
        }
    }
}

TEST_CASE_FIXTURE(SaveDialogFixture, "Cancel's hide and a later show keep what the user typed")
{
    dialog.show();
    SetWindowTextW(control(SaveDialogControl::NameBox), L"Пароли");
    // Doc is not the starting choice, so finding it after the second show proves that show does
    // not reset the dialog.
    SendMessageW(control(SaveDialogControl::DocOption), BM_CLICK, 0, 0);
    dialog.hide();
    CHECK_FALSE(IsWindowVisible(dialog.handle()));
    dialog.show();
    CHECK(IsWindowVisible(dialog.handle()));
    CHECK(dialog.nameText() == u"Пароли");
    CHECK(dialog.isChosen(FileOption::Doc));
}

} // namespace tamberly::testing
