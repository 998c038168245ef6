// Tests of what screen readers hear of the Win32 windows.

#include "texts.h"
#include "view_helpers.h"
#include "win_main_window.h"
#include "win_save_dialog.h"

#include <doctest/doctest.h>

#include <oleacc.h>

#include <string>

namespace tamberly::testing {

namespace {

// What a screen reader hears as the control's name, through the system's accessibility layer.
std::u16string accessibleName(HWND control)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))) ||
        !accessible)
        return u"(no accessible object)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT result = accessible->get_accName(self, &name);
    accessible->Release();
    std::u16string text =
        result == S_OK && name ? std::u16string(reinterpret_cast<const char16_t*>(name)) : u"";
    SysFreeString(name);
    return text;
}

// The label the system takes a text box's or a list's name from: the static control just before it.
std::u16string labelBefore(HWND control)
{
    const HWND previous = GetWindow(control, GW_HWNDPREV);
    return previous && hasClass(previous, L"Static") ? windowText(previous) : u"(no label)";
}

} // namespace

TEST_CASE("each text box and list is named for assistive technology as the Linux program names it")
{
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
        const Row rows[] = {
            {"txtdlin", window.control(MainWindowControl::LengthBox), texts::LengthToolTip, true},
            {"txtPass", window.control(MainWindowControl::PasswordBox), texts::PasswordToolTip, true},
            {"txtName", dialog.control(SaveDialogControl::NameBox), texts::NameLabel, true},
            {"txtHave", dialog.control(SaveDialogControl::PurposeBox), texts::PurposeLabel, true},
            {"dirEd", dialog.control(SaveDialogControl::FolderList), texts::FolderListName, false},
            {"dskEd", dialog.control(SaveDialogControl::DriveList), texts::DriveListName, false},
        };
        for (const Row& row : rows) {
            SUBCASE(row.name)
            {
                CHECK(readable(labelBefore(row.control)) == readable(row.accessibleName));
                // The label names the control without being seen or taking the focus.
                const HWND label = GetWindow(row.control, GW_HWNDPREV);
                CHECK_FALSE(IsWindowVisible(label));
                CHECK((style(label) & WS_TABSTOP) == 0);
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
