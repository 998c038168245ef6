#include "view_helpers.h"
#include "win_message_boxes.h"

#include <doctest/doctest.h>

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
    HICON icon = nullptr;
    std::vector<std::u16string> buttons;
    bool seen = false;
};

SeenBox* watched = nullptr;
HWND watchedBox = nullptr;

BOOL CALLBACK readChild(HWND child, LPARAM)
{
    if (!IsWindowVisible(child))
        return TRUE;
    if (hasClass(child, L"Button")) {
        watched->buttons.push_back(windowText(child));
    } else if (hasClass(child, L"Static")) {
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
    KillTimer(nullptr, timer);
    watched->seen = true;
    watched->title = windowText(watchedBox);
    EnumChildWindows(watchedBox, readChild, 0);
    PostMessageW(watchedBox, WM_COMMAND, IDOK, 0);
}

// The box is made and filled in before it is shown; the box's own loop runs the timer that reads it.
LRESULT CALLBACK watchBoxes(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && !watchedBox) {
        watchedBox = reinterpret_cast<HWND>(wParam);
        SetTimer(nullptr, 0, 20, readAndClose);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

SeenBox showAndRead(std::u16string_view text, MessageStyle style, std::u16string_view title)
{
    SeenBox seen;
    watched = &seen;
    watchedBox = nullptr;
    const HHOOK hook = SetWindowsHookExW(WH_CBT, watchBoxes, nullptr, GetCurrentThreadId());
    WinMessageBoxes().show(text, style, title);
    UnhookWindowsHookEx(hook);
    watched = nullptr;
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
            if (row.icon)
                CHECK(box.icon == LoadIconW(nullptr, row.icon));
            else
                CHECK(box.icon == nullptr);
        }
    }
}

} // namespace tamberly::testing
