// Tests of the Win32 message boxes.

#include "view_helpers.h"
#include "win_main_window.h"
#include "win_message_boxes.h"
#include "win_save_dialog.h"

#include <doctest/doctest.h>

#include <functional>
#include <string>
#include <vector>

namespace tamberly::testing {

namespace {

// What the user sees of a message box: read once it stands on the screen, then closed with its OK
// button.
struct SeenBox
{
    std::u16string title;
    std::u16string text;
    // Stays null when the box has no visible icon control, which is what the plain style is
    // checked for.
    HICON icon = nullptr;
    std::vector<std::u16string> buttons;
    RECT frame{};
    // Takes the frame of the last visible button read, so it is the OK button's only while the box
    // has a single button.
    RECT okButton{};
    // Set only by readAndClose, so a box that was never read fails the tests' REQUIRE instead of
    // being compared as empty.
    bool seen = false;
};

// Hook and timer procedures get no pointer from the caller, so they share their state through
// these globals. This one points at showAndRead's local and is valid only until that call returns.
SeenBox* watched = nullptr;
HWND watchedBox = nullptr;
// The box is closed once this holds, or after five seconds.
std::function<bool()> closeWhen;
DWORD openedAt = 0;

BOOL CALLBACK readChild(HWND child, LPARAM)
{
    if (!IsWindowVisible(child))
        return TRUE;
    if (hasClass(child, L"Button")) {
        watched->buttons.push_back(windowText(child));
        GetWindowRect(child, &watched->okButton);
    } else if (hasClass(child, L"Static")) {
        // SS_ICON is 3, a type number and not a flag, so the type bits are masked out first; a
        // bare bit test would also match SS_CENTER, which is 1.
        if ((style(child) & SS_TYPEMASK) == SS_ICON)
            watched->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        else if (GetWindowTextLengthW(child) > 0)
            watched->text = windowText(child);
    }
    return TRUE;
}

void CALLBACK readAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!watchedBox || !IsWindowVisible(watchedBox))
        return;
    // With no closeWhen the box is read at the first tick that finds it visible. Otherwise it
    // stays open until the condition holds, and the time limit keeps a condition that never comes
    // true from hanging the test run.
    if (closeWhen && !closeWhen() && GetTickCount() - openedAt < 5000)
        return;
    // The timer belongs to no window, so it is stopped by the id passed in here; stopping it first
    // keeps the box from being read twice.
    KillTimer(nullptr, timer);
    watched->seen = true;
    watched->title = windowText(watchedBox);
    GetWindowRect(watchedBox, &watched->frame);
    EnumChildWindows(watchedBox, readChild, 0);
    // Posted, not sent, so the box handles the command in its own loop after this callback has
    // returned.
    PostMessageW(watchedBox, WM_COMMAND, IDOK, 0);
}

// The box is made and filled in before it is shown; the box's own loop runs the timer that reads it.
LRESULT CALLBACK watchBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    // The first window activated while the hook is set is taken as the box; later activations must
    // not start a second timer.
    if (code == HCBT_ACTIVATE && !watchedBox) {
        watchedBox = reinterpret_cast<HWND>(wParam);
        openedAt = GetTickCount();
        SetTimer(nullptr, 0, 20, readAndClose);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// show blocks until the box closes, so the timer fills in `seen` while that call is still running.
// The hook must be in place before it and is removed after it.
SeenBox showAndRead(std::u16string_view text, MessageStyle style, std::u16string_view title)
{
    SeenBox seen;
    watched = &seen;
    watchedBox = nullptr;
    const HHOOK hook = SetWindowsHookExW(WH_CBT, watchBoxes, nullptr, GetCurrentThreadId());
    WinMessageBoxes().show(text, style, title);
    UnhookWindowsHookEx(hook);
    watched = nullptr;
    // A condition serves one box: it may capture the test's locals, which are gone when a later
    // test opens its box.
    closeWhen = nullptr;
    return seen;
}

} // namespace

TEST_CASE("a message box shows its text, the style's icon, one OK button and its title")
{
    struct Row
    {
        const char* name;
        MessageStyle style;
        const wchar_t* icon; // a system icon, or none
        std::u16string_view title;
        std::u16string_view shownTitle;
    };
    const Row rows[] = {
        {"plain", MessageStyle::Plain, nullptr, u"", u"Tamberly"},
        {"critical", MessageStyle::Critical, IDI_ERROR, u"", u"Tamberly"},
        {"question", MessageStyle::Question, IDI_QUESTION, u"", u"Tamberly"},
        {"information with its own title", MessageStyle::Information, IDI_INFORMATION, u"About Tamberly",
         u"About Tamberly"},
    };
    const std::u16string text = u"За получением исходников вы можете \r\nобратиться по адресу x@example.org.";
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const SeenBox box = showAndRead(text, row.style, row.title);
            REQUIRE(box.seen);
            CHECK(readable(box.title) == readable(row.shownTitle));
            CHECK(readable(box.text) == readable(text));
            CHECK(box.buttons.size() == 1);
            // LoadIconW with no module returns the shared system icon, so the same icon has the
            // same handle and comparing handles is enough.
            if (row.icon)
                CHECK(box.icon == LoadIconW(nullptr, row.icon));
            else
                CHECK(box.icon == nullptr);
        }
    }
}

TEST_CASE("a message with a long path or name stays on the screen, every character shown where it fits")
{
    std::u16string deep = u"c:\\Users\\Пользователь";
    while (deep.size() < 600)
        deep += u"\\папка";
    // Longer than a path the system takes.
    std::u16string longest = u"c:\\Users\\Name";
    while (longest.size() < 4300)
        longest += u"\\folder";
    struct Row
    {
        const char* name;
        std::u16string text;
        bool whole = true; // every character shown; else its middle gives way to "…"
    };
    const Row rows[] = {
        {"a deep path", u"Ваш пароль сохранен в файле " + deep + u"\\MyPassword.txt"},
        {"a folder name of 250 characters",
         u"Ваш пароль сохранен в файле d:\\" + std::u16string(250, u'ж') + u"\\MyPassword.txt"},
        {"a long file name in an error",
         u"Не удалось сохранить пароль в файле d:\\" + std::u16string(255, u'W') + u": имя слишком длинное."},
        {"a path of 4300 characters", u"Ваш пароль сохранен в файле " + longest, false},
    };
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const SeenBox box = showAndRead(row.text, MessageStyle::Information, u"");
            REQUIRE(box.seen);
            CHECK(box.frame.right - box.frame.left <= work.right - work.left);
            CHECK(box.okButton.left >= work.left);
            CHECK(box.okButton.right <= work.right);
            CHECK(box.frame.top >= work.top);
            CHECK(box.okButton.bottom <= work.bottom);
            // Only line breaks were added; every character is shown as it was, or the start and the
            // end of the path around an ellipsis.
            std::u16string shown = box.text;
            std::erase(shown, u'\n');
            if (row.whole) {
                CHECK(readable(shown) == readable(row.text));
            } else {
                // Only the first and last 100 characters are compared, since how much of the
                // middle gives way depends on the screen.
                const std::size_t ends = 100;
                CHECK(shown.find(u'\u2026') != std::u16string::npos);
                CHECK(readable(shown.substr(0, ends)) == readable(row.text.substr(0, ends)));
                CHECK(readable(shown.substr(shown.size() - ends)) ==
                      readable(row.text.substr(row.text.size() - ends)));
            }
        }
    }
}

namespace {

} // namespace

TEST_CASE("while a message box is open neither window takes the user's actions, and the timer ticks on")
{
    RecordingMainWindowEvents events;
    IgnoredSaveDialogEvents saveEvents;
    WinMainWindow window;
    WinSaveDialog dialog(saveEvents);
    window.setEvents(events);
    window.show();
    dialog.show();

    int ticksAtOpen = -1;
    bool windowEnabled = true;
    bool dialogEnabled = true;
    // Runs at each timer tick while the box is open. The first call records the window states and
    // the tick count; the box then closes after three more ticks, so one opened at tick 5 closes
    // at 8. If the ticks stop, the time limit closes the box and the tick check below fails.
    closeWhen = [&] {
        if (ticksAtOpen < 0) {
            ticksAtOpen = events.ticks;
            windowEnabled = IsWindowEnabled(window.handle());
            dialogEnabled = IsWindowEnabled(dialog.handle());
        }
        return events.ticks >= ticksAtOpen + 3;
    };
    REQUIRE(showAndRead(u"Этот диск не доступен!", MessageStyle::Critical, u"").seen);
    CHECK_FALSE(windowEnabled);
    CHECK_FALSE(dialogEnabled);
    CHECK(events.ticks >= ticksAtOpen + 3);
    CHECK(IsWindowEnabled(window.handle()));
    CHECK(IsWindowEnabled(dialog.handle()));
}

} // namespace tamberly::testing
