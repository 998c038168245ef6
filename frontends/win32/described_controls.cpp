// The Win32 control factory: a window's controls made from its description, with ids derived from it.

#include "described_controls.h"

#include "controls.h"
#include "password_copy.h"

#include <commctrl.h>

namespace tamberly {

// Turns one control description into a live Win32 control: its kind picks the window class, the
// styles and any setup messages, and then a tool tip and an accessible name are added where the
// description has them. The controls must be made in tab order, each call given the kind of the
// control before it, because that kind alone tells where a group of option buttons begins or ends.
HWND makeDescribedControl(Window& window, const ControlDescription& description, int id, ControlKind previous)
{
    const TwipsRect place{description.place.left, description.place.top, description.place.width,
                          description.place.height};
    // A run of option buttons is one group: its first control and the one after its last start one.
    const bool option = description.kind == ControlKind::OptionButton;
    // Set only where the kind changes to or from an option button: for check box, option, option,
    // text box, the first option and the text box get WS_GROUP and the second option does not, so
    // arrow keys and automatic unchecking stay within the pair.
    const DWORD group = option != (previous == ControlKind::OptionButton) ? WS_GROUP : 0;
    HWND control = nullptr;
    switch (description.kind) {
    case ControlKind::CommandButton:
        control = window.addControl(WC_BUTTONW, description.text,
                                    PushButtonStyle | group |
                                        (description.role == ButtonRole::Default ? BS_DEFPUSHBUTTON : 0),
                                    id, place);
        break;
    case ControlKind::TextBox:
        control =
            window.addControl(WC_EDITW, description.text, TextBoxStyle | group, id, place, WS_EX_CLIENTEDGE);
        // No length limit: an edit takes 32767 characters unless told otherwise.
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        break;
    case ControlKind::PasswordBox:
        // ES_MULTILINE without ES_AUTOHSCROLL wraps the text at the box's width; ES_READONLY still
        // lets the user select and copy.
        control = window.addControl(WC_EDITW, description.text,
                                    WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_READONLY | group, id, place,
                                    WS_EX_CLIENTEDGE);
        leaveDialogKeys(control);
        breakLinesAnywhere(control);
        reportCopies(control);
        break;
    case ControlKind::Label:
        control = window.addLabel(description.text, id, place);
        break;
    case ControlKind::CheckBox:
        control = window.addControl(WC_BUTTONW, description.text, CheckBoxStyle | group, id, place);
        SendMessageW(control, BM_SETCHECK, description.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case ControlKind::OptionButton:
        control = window.addControl(WC_BUTTONW, description.text, OptionStyle | group, id, place);
        // BM_SETCHECK changes this button alone; only a click clears the others in the group, so a
        // description should check at most one.
        SendMessageW(control, BM_SETCHECK, description.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    case ControlKind::FolderList:
        // LBS_NOINTEGRALHEIGHT keeps the described height instead of cutting it to whole rows.
        control = window.addControl(WC_LISTBOXW, description.text,
                                    WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | group, id,
                                    place, WS_EX_CLIENTEDGE);
        break;
    case ControlKind::DriveList:
        // 8 * 255 = 2040 twips, 136 pixels at 96 dpi.
        control = window.addDropDownList(id, place, DriveListEntries * DriveListEntryHeight);
        break;
    }
    if (!description.toolTip.empty())
        addToolTip(window.toolTips(), control, description.toolTip);
    if (!description.accessibleName.empty())
        nameForAssistiveTechnology(control, description.accessibleName);
    return control;
}

} // namespace tamberly
