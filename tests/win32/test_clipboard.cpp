// Tests of the Win32 clipboard.

#include "fakes.h"
#include "main_window.h"
#include "view_helpers.h"
#include "win_clipboard.h"
#include "win_main_window.h"

#include <doctest/doctest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tamberly::testing {

namespace {

using namespace std::chrono_literals;

// Each name is registered at run time to get its format number, so the tests look the formats up
// by name. The secret test expects one entry of each on the clipboard, holding a zero DWORD.
const wchar_t* const SecretFormatNames[] = {
    L"ExcludeClipboardContentFromMonitorProcessing",
    L"CanIncludeInClipboardHistory",
    L"CanUploadToCloudClipboard",
};

// Another program on the same desktop: it reads the clipboard and puts its own text there.
class OtherProgram
{
public:
    // A message-only window never appears on screen, yet it can own the clipboard. OpenClipboard
    // without a window would make a later SetClipboardData fail.
    OtherProgram()
        : m_window(CreateWindowExW(0, L"Static", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr))
    {
        REQUIRE(m_window);
    }
    ~OtherProgram() { DestroyWindow(m_window); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The formats the clipboard offers, in its order.
    std::vector<UINT> formats() const
    {
        const Open open(m_window);
        std::vector<UINT> found;
        // Zero starts the enumeration and also ends it. Windows lists formats it can derive as
        // well, such as CF_TEXT from CF_UNICODETEXT, so the tests count single formats and do not
        // compare the whole list.
        for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
            found.push_back(format);
        return found;
    }

    // No Unicode text gives nullopt, which differs from an empty string. The text is copied out
    // while the clipboard is open, because the handle belongs to the clipboard and must be neither
    // kept nor freed.
    std::optional<std::u16string> text() const
    {
        const Open open(m_window);
        const HANDLE data = GetClipboardData(CF_UNICODETEXT);
        if (!data)
            return std::nullopt;
        const auto* chars = static_cast<const char16_t*>(GlobalLock(data));
        std::optional<std::u16string> text;
        if (chars)
            text = std::u16string(chars);
        GlobalUnlock(data);
        return text;
    }

    // The value a registered format holds when it holds a DWORD.
    std::optional<DWORD> dword(const wchar_t* name) const
    {
        const Open open(m_window);
        // Registering a name that already exists returns its existing number, so this finds the
        // format the program put there under the same name.
        const HANDLE data = GetClipboardData(RegisterClipboardFormatW(name));
        // A block too small for a DWORD counts as no value, so the copy below does not read past
        // its end.
        if (!data || GlobalSize(data) < sizeof(DWORD))
            return std::nullopt;
        DWORD value = 0;
        std::memcpy(&value, GlobalLock(data), sizeof value);
        GlobalUnlock(data);
        return value;
    }

    void copy(std::u16string_view text) const
    {
        const Open open(m_window);
        // Emptying also makes this object's window the clipboard's owner, so what follows no
        // longer belongs to the program under test.
        REQUIRE(EmptyClipboard());
        // One more character for the terminator, which a string view need not have: "mail text"
        // takes (9 + 1) * 2 = 20 bytes. SetClipboardData wants movable memory.
        const std::size_t size = (text.size() + 1) * sizeof(char16_t);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
        auto* chars = static_cast<char16_t*>(GlobalLock(memory));
        std::memcpy(chars, text.data(), text.size() * sizeof(char16_t));
        chars[text.size()] = u'\0';
        GlobalUnlock(memory);
        // From here the system owns the memory, so it is not freed.
        REQUIRE(SetClipboardData(CF_UNICODETEXT, memory));
    }

private:
    // Keeps the clipboard open for one scope. One window at a time can have it open, so it must be
    // closed again before the program's next turn. If opening fails, REQUIRE throws from the
    // constructor and the destructor does not close what was never opened.
    class Open
    {
    public:
        explicit Open(HWND window) { REQUIRE(OpenClipboard(window)); }
        ~Open() { CloseClipboard(); }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    };

    HWND m_window;
};

// The modifier keys as the thread reads them, back as they were afterwards.
class HeldKey
{
public:
    explicit HeldKey(BYTE key)
    {
        GetKeyboardState(m_before);
        BYTE state[256];
        std::memcpy(state, m_before, sizeof state);
        // The high bit marks a key as down. The change goes into a copy, so m_before still holds
        // what the destructor puts back.
        state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKey() { SetKeyboardState(m_before); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    BYTE m_before[256] = {};
};

// Chooses Copy in the password box's context menu once the menu is up: by its access key, as a user
// would, from the menu's own item text.
void CALLBACK chooseCopy(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The class of the system's popup menus. While none is up, the timer stays alive and the next
    // tick looks again.
    const HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup)
        return;
    // Stopped before the choice is made, so that later ticks do not choose a second time.
    KillTimer(nullptr, timer);
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
        if (GetMenuItemID(menu, item) != WM_COPY)
            continue;
        wchar_t caption[64] = {};
        GetMenuStringW(menu, item, caption, static_cast<int>(std::size(caption)), MF_BYPOSITION);
        // The character after the "&" is the access key: "&Copy" gives "C". It is posted, so this
        // procedure returns first and the menu's own loop handles the key.
        if (const wchar_t* mark = wcschr(caption, L'&'); mark && mark[1]) {
            PostMessageW(popup, WM_CHAR, static_cast<WPARAM>(mark[1]), 0);
            return;
        }
    }
    // No such item: the menu goes, and the test sees no copy.
    PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
}

// The Windows program's main window over the real presenter, with the real clipboard and a clock the
// test moves; every other service a fake.
struct ClipboardProgram
{
    ClipboardProgram()
    {
        presenter.load();
        window.setEvents(presenter);
        window.show();
        presenter.generate();
        // Pins the password that the fake random numbers lead to, as the secret test compares the
        // clipboard with it.
        REQUIRE(window.passwordText() == u"Rererere");
    }

    Services services()
    {
        Services all = fakes.services();
        // The list is positional, so it must keep the order of the members of Services. Two places
        // differ from the fakes' bundle: the real clipboard, and the clock that wait() moves.
        return {all.messages, all.printer, all.userName, all.random, all.programEnd, all.drives,
                all.folders,  all.files,   all.encoder,  clipboard,  fakes.clock};
    }

    // Selects the whole password and presses Ctrl+C in the box.
    void copyAll()
    {
        const HWND box = window.control(MainWindowControl::PasswordBox);
        SendMessageW(box, EM_SETSEL, 0, -1);
        // Lives to the end of the method, so Ctrl reads as down while the key is handled.
        const HeldKey control(VK_CONTROL);
        pressKey(box, 'C');
    }

    // Time passes on the program's clock; its window timer ticks on.
    void wait(std::chrono::steady_clock::duration time)
    {
        // The clock moves first, so the ticks handled below already see the new time. The
        // condition never holds, so the pumping goes on until its 100 ms are over.
        fakes.clock.advance(time);
        pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }

    // The order of the members matters: the presenter's initializer calls services(), which uses
    // the fakes and the clipboard, so the presenter comes last.
    FakeServices fakes;
    WinClipboard clipboard;
    WinMainWindow window;
    ProgramState state;
    FakeSaveDialogs dialogs;
    MainWindowPresenter presenter{window, services(), state, dialogs};
};

} // namespace

TEST_CASE("the password box's Ctrl+C, Ctrl+Insert and context menu Copy reach the program's copy")
{
    enum class Way { CtrlC, CtrlInsert, Menu };
    struct Row
    {
        const char* name;
        Way way;
    };
    const Row rows[] = {
        {"Ctrl+C", Way::CtrlC}, {"Ctrl+Insert", Way::CtrlInsert}, {"the context menu", Way::Menu}};
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            RecordingMainWindowEvents events;
            WinMainWindow window;
            window.setEvents(events);
            window.show();
            window.setPasswordText(u"Rererere");
            const HWND box = window.control(MainWindowControl::PasswordBox);
            // Characters 2 to 4 of "Rererere", the end being exclusive: "rer".
            SendMessageW(box, EM_SETSEL, 2, 5);
            const OtherProgram other;
            // A known text, so that a copy made by the box itself would show as a change.
            other.copy(u"before");

            switch (row.way) {
            case Way::CtrlC: {
                const HeldKey control(VK_CONTROL);
                pressKey(box, 'C');
                break;
            }
            case Way::CtrlInsert: {
                const HeldKey control(VK_CONTROL);
                pressKey(box, VK_INSERT);
                break;
            }
            case Way::Menu:
                SetFocus(box);
                // Started before the menu is asked for, because the message below does not return
                // until the menu closes. The menu's own loop delivers the ticks meanwhile.
                SetTimer(nullptr, 0, 50, chooseCopy);
                // At the box's centre, as the menu key asks for it.
                SendMessageW(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
                pumpPending();
                break;
            }
            CHECK(events.calls == std::vector<std::string>{"copy"});
            CHECK(readable(window.selectedPasswordText()) == "rer");
            // The box copies nothing itself: what goes to the clipboard is the program's to decide.
            CHECK(other.text() == u"before");
        }
    }
}

TEST_CASE("a copied password goes to the clipboard as a secret and leaves it 30 seconds later or at the end")
{
    enum class Then { Wait, OtherCopies, Quit };
    struct Row
    {
        const char* name;
        Then then;
        // What the clipboard holds at the end; nullopt means it must offer no format at all.
        std::optional<std::u16string> left;
    };
    const Row rows[] = {
        {"30 seconds pass: emptied", Then::Wait, std::nullopt},
        {"another program copies meanwhile: its text stays", Then::OtherCopies, u"mail text"},
        {"Quit: emptied at once", Then::Quit, std::nullopt},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            ClipboardProgram program;
            const OtherProgram other;
            program.copyAll();

            const std::vector<UINT> formats = other.formats();
            CHECK(std::count(formats.begin(), formats.end(), CF_UNICODETEXT) == 1);
            for (const wchar_t* name : SecretFormatNames) {
                CAPTURE(readable(std::u16string(reinterpret_cast<const char16_t*>(name))));
                CHECK(std::count(formats.begin(), formats.end(), RegisterClipboardFormatW(name)) == 1);
                // A missing format reads as nullopt and so fails here too.
                CHECK(other.dword(name) == DWORD{0});
            }
            CHECK(other.text() == u"Rererere");

            switch (row.then) {
            case Then::Quit:
                program.presenter.quit();
                CHECK(program.fakes.programEnd.ends == 1);
                break;
            // The other text arrives first and then the same 30 seconds pass, so the program's
            // time runs out while the clipboard holds something foreign.
            case Then::OtherCopies:
                other.copy(u"mail text");
                [[fallthrough]];
            case Then::Wait:
                // One second short of the limit the password must still be there; the next second
                // completes the 30.
                program.wait(29s);
                CHECK(other.text() == (row.then == Then::Wait ? u"Rererere" : u"mail text"));
                program.wait(1s);
                break;
            }
            CHECK(other.text() == row.left);
            if (!row.left)
                CHECK(other.formats().empty());
            CHECK(program.fakes.messages.shown.empty());
        }
    }
}

} // namespace tamberly::testing
