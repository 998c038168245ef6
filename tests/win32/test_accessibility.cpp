// Tests of what screen readers hear of the Win32 windows.

#include "texts.h"
#include "view_helpers.h"
#include "win_main_window.h"
#include "win_save_dialog.h"

#include <doctest/doctest.h>

#include <oleacc.h>

#include <string>
#include <tuple>
#include <vector>

namespace tamberly::testing {

namespace {

// What a screen reader hears as the control's name, through the system's accessibility layer.
std::u16string accessibleName(HWND control)
{
    IAccessible* accessible = nullptr;
    // A failed lookup gives its own text, so a failing check tells a control without an object
    // from one whose name is empty.
    if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))) ||
        !accessible)
        return u"(no accessible object)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    // Success is S_OK alone: an object without a name answers S_FALSE, which SUCCEEDED would let
    // through.
    const HRESULT result = accessible->get_accName(self, &name);
    // The object can go before the name is read, because the BSTR belongs to the caller. It has to
    // be freed on its own below, and SysFreeString accepts null.
    accessible->Release();
    std::u16string text =
        result == S_OK && name ? std::u16string(reinterpret_cast<const char16_t*>(name)) : u"";
    SysFreeString(name);
    return text;
}

// The label the system takes a text box's or a list's name from: the static control just before it.
std::u16string labelBefore(HWND control)
{
    // GW_HWNDPREV gives the sibling just above in the Z order, so this holds only while the label
    // stays directly before its control there. The first sibling has none and gives "(no label)".
    const HWND previous = GetWindow(control, GW_HWNDPREV);
    return previous && hasClass(previous, L"Static") ? windowText(previous) : u"(no label)";
}

// The client object of a control, as a screen reader gets it; released with the value.
struct ClientObject
{
    explicit ClientObject(HWND control)
    {
        AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible));
    }
    // Takes a reference of its own to an object somebody else handed out, so the Release in the
    // destructor leaves the giver's count as it was. Null is kept as null; check accessible before
    // calling text, number or row.
    explicit ClientObject(IAccessible* object) : accessible(object)
    {
        if (accessible)
            accessible->AddRef();
    }
    ~ClientObject()
    {
        if (accessible)
            accessible->Release();
    }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would release it twice.
    ClientObject(const ClientObject&) = delete;
    ClientObject& operator=(const ClientObject&) = delete;

    // One routine for the name, value and description getters, which share this signature. Child 0
    // is the list itself and rows count from 1. A failure, S_FALSE or a null string reads as
    // "(none)", while an empty string stays empty.
    std::string text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), long child) const
    {
        VARIANT which{};
        which.vt = VT_I4;
        which.lVal = child;
        BSTR text = nullptr;
        const HRESULT result = (accessible->*get)(which, &text);
        std::string shown =
            result == S_OK && text ? readable(reinterpret_cast<const char16_t*>(text)) : "(none)";
        SysFreeString(text);
        return shown;
    }
    // Serves the role and state getters. A failed call, or an answer that is not VT_I4, gives -1.
    long number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), long child) const
    {
        VARIANT which{};
        which.vt = VT_I4;
        which.lVal = child;
        VARIANT value{};
        return (accessible->*get)(which, &value) == S_OK && value.vt == VT_I4 ? value.lVal : -1;
    }
    // What a screen reader hears of a row: name, value (the level), description and open or closed.
    std::string row(long child) const
    {
        // The two state bits must disagree to count: both set, or both clear, read as "neither".
        // The -1 of a failed query has all bits set, so it gives "neither" with ", selected" after
        // it.
        const long state = number(&IAccessible::get_accState, child);
        const char* open = (state & STATE_SYSTEM_EXPANDED) && !(state & STATE_SYSTEM_COLLAPSED) ? "expanded"
                           : (state & STATE_SYSTEM_COLLAPSED) && !(state & STATE_SYSTEM_EXPANDED)
                               ? "collapsed"
                               : "neither";
        return (number(&IAccessible::get_accRole, child) == ROLE_SYSTEM_OUTLINEITEM ? "item "
                                                                                    : "not an item ") +
               text(&IAccessible::get_accName, child) + " [" + text(&IAccessible::get_accValue, child) +
               "]: " + text(&IAccessible::get_accDescription, child) + "; " + open +
               ((state & STATE_SYSTEM_SELECTED) ? ", selected" : "");
    }

    IAccessible* accessible = nullptr;
};

// The focus events told to screen readers, as (window, object, child).
std::vector<std::tuple<HWND, LONG, LONG>> g_focusEvents;

// An out-of-context hook calls this on the thread that set it, while that thread takes messages,
// so the list needs no lock.
void CALLBACK recordFocus(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    g_focusEvents.emplace_back(window, object, child);
}

} // namespace

TEST_CASE("each text box and list is named for assistive technology as the Linux program names it")
{
    // Each pass through the test case initialises COM once and uninitialises it once. The inner
    // block destroys the windows before CoUninitialize runs.
    REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IgnoredSaveDialogEvents saveEvents;
    {
        WinMainWindow window;
        WinSaveDialog dialog(saveEvents);
        struct Row
        {
            const char* name;
            HWND control;
            std::u16string_view accessibleName;
            // Wine's accessibility layer reads labels for text boxes only; a list's name shows on Windows.
            bool wineReadsIt;
        };
        // The rows hold window handles, so they are built anew from the windows of each pass.
        const Row rows[] = {
            {"txtdlin", window.control(MainWindowControl::LengthBox), texts::LengthToolTip, true},
            {"txtPass", window.control(MainWindowControl::PasswordBox), texts::PasswordToolTip, true},
            {"txtName", dialog.control(SaveDialogControl::NameBox), texts::NameLabel, true},
            {"txtHave", dialog.control(SaveDialogControl::PurposeBox), texts::PurposeLabel, true},
            {"dirEd", dialog.control(SaveDialogControl::FolderList), texts::FolderListName, false},
            {"dskEd", dialog.control(SaveDialogControl::DriveList), texts::DriveListName, false},
        };
        for (const Row& row : rows) {
            // doctest enters one subcase a pass and runs the test case again for the next, so six
            // rows make six passes with fresh windows. It tells subcases on one line apart by
            // name, so the names must differ.
            SUBCASE(row.name)
            {
                CHECK(readable(labelBefore(row.control)) == readable(row.accessibleName));
                // The label names the control without being seen or taking the focus.
                const HWND label = GetWindow(row.control, GW_HWNDPREV);
                CHECK_FALSE(IsWindowVisible(label));
                CHECK((style(label) & WS_TABSTOP) == 0);
                // For the two lists the label check above stands alone.
                if (row.wineReadsIt)
                    CHECK(readable(accessibleName(row.control)) == readable(row.accessibleName));
            }
        }
        // Buttons, check boxes and options are named by their captions.
        CHECK(readable(accessibleName(window.control(MainWindowControl::GenerateButton))) ==
              readable(texts::GenerateCaption));
        CHECK(readable(accessibleName(dialog.control(SaveDialogControl::DocOption))) ==
              readable(texts::WordDocument));
    }
    CoUninitialize();
}

} // namespace tamberly::testing

namespace tamberly::testing {

TEST_CASE("the folder list's rows are outline items that say which folder is open and which is current")
{
    REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IgnoredSaveDialogEvents saveEvents;
    {
        WinSaveDialog dialog(saveEvents);
        const HWND list = dialog.control(SaveDialogControl::FolderList);
        struct Row
        {
            const char* name;
            FolderListing listing;
            std::vector<std::string> rows;
        };
        // A listing is path, chain, then subfolders. The chain's rows come first, expanded, at
        // levels 1, 2 and 3 here, and its last is current and selected; the subfolders follow
        // collapsed, one level deeper, at 4.
        const Row rows[] = {
            {"two folders down, two below",
             {u"C:\\Users\\Анна",
              {{u"C:\\", u"C:\\"}, {u"Users", u"C:\\Users"}, {u"Анна", u"C:\\Users\\Анна"}},
              {{u"keys", u"C:\\Users\\Анна\\keys"}, {u"old", u"C:\\Users\\Анна\\old"}}},
             {"item C:\\ [1]: открыта, уровень 1; expanded", "item Users [2]: открыта, уровень 2; expanded",
              "item Анна [3]: открыта, уровень 3, текущая папка; expanded, selected",
              "item keys [4]: уровень 4; collapsed", "item old [4]: уровень 4; collapsed"}},
            {"a drive's root, nothing below",
             {u"D:\\", {{u"D:\\", u"D:\\"}}, {}},
             {"item D:\\ [1]: открыта, уровень 1, текущая папка; expanded, selected"}},
        };
        for (const Row& row : rows) {
            SUBCASE(row.name)
            {
                dialog.showFolder(row.listing);
                // Straight from the dialog: Wine cannot hand a program's own object across
                // AccessibleObjectFromWindow.
                const ClientObject folders(dialog.folderListAccessible());
                REQUIRE(folders.accessible);
                CHECK(folders.number(&IAccessible::get_accRole, CHILDID_SELF) == ROLE_SYSTEM_OUTLINE);
                long count = 0;
                CHECK(folders.accessible->get_accChildCount(&count) == S_OK);
                std::vector<std::string> heard;
                // Row children start at 1, as 0 is CHILDID_SELF. The first listing has three chain
                // rows and two subfolders, so this asks for 1 to 5.
                for (long child = 1; child <= count; ++child)
                    heard.push_back(folders.row(child));
                // Comparing whole vectors checks the number and order of the rows along with their
                // texts.
                CHECK(heard == row.rows);
            }
        }

        SUBCASE("a highlighted folder is not the current one")
        {
            dialog.showFolder(rows[0].listing);
            // List box indexes start at 0 and child numbers at 1, so index 3 is child 4, "keys".
            // The message sends the parent no LBN_SELCHANGE; only the highlight moves, and "Анна"
            // stays the current folder.
            SendMessageW(list, LB_SETCURSEL, 3, 0);
            const ClientObject folders(dialog.folderListAccessible());
            REQUIRE(folders.accessible);
            CHECK(folders.row(4) == "item keys [4]: уровень 4; collapsed, selected");
            CHECK(folders.row(3) == "item Анна [3]: открыта, уровень 3, текущая папка; expanded");
        }

        SUBCASE("opening a folder tells the newly opened one")
        {
            dialog.show();
            SetFocus(list);
            g_focusEvents.clear();
            // Set after SetFocus, so the list's own gain of focus is not recorded. The hook covers
            // all threads of this process alone.
            const HWINEVENTHOOK hook =
                SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, recordFocus,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
            REQUIRE(hook);
            dialog.showFolder(rows[0].listing);
            // Only the latest event counts, so earlier ones do no harm. Child 3 is "Анна", the
            // last of the three chain rows.
            const auto told = [&] {
                return !g_focusEvents.empty() &&
                       g_focusEvents.back() == std::tuple<HWND, LONG, LONG>(list, OBJID_CLIENT, 3);
            };
            // Out-of-context events arrive through the message queue, so the test has to pump
            // messages before it can see one.
            CHECK(pumpUntil(told));
            UnhookWinEvent(hook);
        }
    }
    CoUninitialize();
}

} // namespace tamberly::testing
