// Both windows described once, control by control, for both front ends to build from.

#pragma once

#include "texts.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace tamberly {

// Each window described once, in tab order; each front end makes its controls by walking the
// description, and draws each kind of control with its own toolkit.
enum class ControlKind {
    CommandButton,
    TextBox,
    PasswordBox,
    Label,
    CheckBox,
    OptionButton,
    FolderList,
    DriveList
};

// What a control does for its window's keys.
enum class ButtonRole { None, Default, Cancel };

// A place in twips (1/1440 inch) from the client area's top-left corner.
struct TwipsPlace
{
    int left;
    int top;
    int width;
    int height;
};

struct ControlDescription
{
    std::u16string_view objectName; // what tests and assistive technology know the control by
    ControlKind kind;
    std::u16string_view text; // the caption, or a text box's starting text
    TwipsPlace place;
    std::u16string_view toolTip = {};
    // What a screen reader announces for a control without a caption of its own; a captioned
    // control is announced by its caption.
    std::u16string_view accessibleName = {};
    bool checked = false; // a check box's or option button's starting value
    ButtonRole role = ButtonRole::None;
};

struct WindowDescription
{
    std::u16string_view objectName;
    std::u16string_view caption; // the starting caption
    int clientWidth;             // twips
    int clientHeight;
    // Where the client area's top-left corner stands on the screen; the window system's default
    // place when the window has none of its own.
    bool hasPlace;
    int left;
    int top;
};

// The main window's controls, in tab order.
enum class MainWindowControl : std::size_t {
    GenerateButton,
    QuitButton,
    LengthBox,
    LengthLabel,
    PasswordBox,
    RandomLengthCheck,
    MaximumLabel,
    PrintButton,
    EuphonyCheck,
    ClearButton,
    SaveButton,
    AboutButton,
};

inline constexpr WindowDescription MainWindow{u"frmGen", texts::StartCaption, 6570, 3345, true, 4350, 3600};

inline constexpr std::array<ControlDescription, 12> MainWindowControls{{
    {u"cmdGen",
     ControlKind::CommandButton,
     texts::GenerateCaption,
     {5160, 120, 1335, 495},
     {},
     {},
     false,
     ButtonRole::Default},
    {u"cmdQuit",
     ControlKind::CommandButton,
     texts::QuitCaption,
     {5520, 2520, 855, 375},
     {},
     {},
     false,
     ButtonRole::Cancel},
    {u"txtdlin",
     ControlKind::TextBox,
     texts::InitialLength,
     {1560, 1560, 495, 285},
     texts::LengthToolTip,
     texts::LengthToolTip},
    {u"lblLong", ControlKind::Label, texts::LengthLabel, {360, 1560, 1215, 255}},
    {u"txtPass",
     ControlKind::PasswordBox,
     u"",
     {240, 120, 4815, 1215},
     texts::PasswordToolTip,
     texts::PasswordToolTip},
    {u"chkRandomDlina", ControlKind::CheckBox, texts::RandomLengthCaption, {120, 1920, 4575, 195}},
    {u"lblMax", ControlKind::Label, texts::MaximumLabel, {2160, 1560, 2055, 255}},
    {u"cmdPrint", ControlKind::CommandButton, texts::PrintCaption, {5520, 2040, 855, 375}},
    {u"chkBlag", ControlKind::CheckBox, texts::EuphonyCaption, {120, 2400, 3255, 195}, {}, {}, true},
    {u"lblClear", ControlKind::CommandButton, texts::ClearCaption, {5520, 1560, 855, 375}},
    {u"cmdSave", ControlKind::CommandButton, texts::SaveCaption, {5280, 840, 1095, 495}},
    {u"Комманда1", ControlKind::CommandButton, texts::AboutCaption, {360, 2760, 2175, 375}},
}};

// The main window's controls whose places overlap on purpose: the length label's box runs one pixel
// under the length box's left edge.
inline constexpr std::array<std::pair<MainWindowControl, MainWindowControl>, 1> MainWindowOverlaps{{
    {MainWindowControl::LengthLabel, MainWindowControl::LengthBox},
}};

// The save dialog's controls, in tab order; on screen the options stand .doc, .txt, other from the top.
enum class SaveDialogControl : std::size_t {
    FolderList,
    OtherOption,
    DocOption,
    TxtOption,
    NameBox,
    NameLabel,
    OkButton,
    CancelButton,
    PurposeBox,
    PurposeLabel,
    DriveList,
};

inline constexpr WindowDescription SaveDialog{u"frmSave", texts::SaveDialogCaption, 5280, 3570, false, 0, 0};

inline constexpr std::array<ControlDescription, 11> SaveDialogControls{{
    {u"dirEd", ControlKind::FolderList, u"", {120, 120, 2175, 2115}, {}, texts::FolderListName},
    {u"stgOther", ControlKind::OptionButton, texts::OtherFormat, {2520, 1680, 2655, 555}},
    {u"stgDoc", ControlKind::OptionButton, texts::WordDocument, {2520, 720, 2415, 255}},
    {u"stgTxt", ControlKind::OptionButton, texts::TextDocument, {2520, 1200, 2415, 375}, {}, {}, true},
    {u"txtName", ControlKind::TextBox, texts::InitialName, {1080, 2400, 3975, 375}, {}, texts::NameLabel},
    {u"lblName", ControlKind::Label, texts::NameLabel, {120, 2520, 900, 255}},
    {u"cmdOK", ControlKind::CommandButton, texts::OkCaption, {4200, 3120, 855, 375}},
    {u"cmdCancel", ControlKind::CommandButton, texts::CancelCaption, {3120, 3120, 975, 375}},
    {u"txtHave",
     ControlKind::TextBox,
     texts::InitialPurpose,
     {1080, 3000, 1815, 375},
     {},
     texts::PurposeLabel},
    {u"lblHave", ControlKind::Label, texts::PurposeLabel, {120, 3000, 855, 495}},
    {u"dskEd", ControlKind::DriveList, u"", {2640, 120, 2175, 315}, {}, texts::DriveListName},
}};

// No two of the save dialog's controls overlap.
inline constexpr std::array<std::pair<SaveDialogControl, SaveDialogControl>, 0> SaveDialogOverlaps{};

} // namespace tamberly
