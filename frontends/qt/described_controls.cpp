// The Qt control factory: a window's widgets made from its description.

#include "described_controls.h"

#include "controls.h"
#include "drive_list.h"
#include "folder_list.h"
#include "line_edit_accessible.h"
#include "menu_key.h"
#include "password_edit.h"
#include "password_fit.h"
#include "qt_text.h"
#include "twips.h"
#include "wrap_button.h"

#include <QCheckBox>
#include <QLineEdit>

#include <limits>

namespace tamberly {

namespace {

QRect pixels(const TwipsPlace& place)
{
    return twipsRect(place.left, place.top, place.width, place.height);
}

QWidget* makeControl(QWidget* window, const ControlDescription& description)
{
    // The bytes are kept in a local because the cases below hand out name.constData(), which must
    // stay valid until place() has copied it into the object name.
    const QByteArray name = qt(description.objectName).toUtf8();
    const QRect geometry = pixels(description.place);
    const QString text = qt(description.text);
    // Used only by the kinds that show no caption of their own; captioned() and label() give the
    // caption as the accessible name.
    const QString accessibleName = qt(description.accessibleName);
    switch (description.kind) {
    case ControlKind::CommandButton: {
        auto* button = captioned<WrapButton>(window, name.constData(), text, geometry);
        // Qt lets a default button take Enter only inside a QDialog; in a plain QWidget window the
        // flag does not.
        button->setDefault(description.role == ButtonRole::Default);
        return button;
    }
    case ControlKind::TextBox: {
        // Comes before the box is made: Qt keeps the first accessible interface it makes for a
        // widget, so a factory installed later could miss this one.
        useFullAttributeRuns();
        auto* box = place<QLineEdit>(window, name.constData(), geometry, accessibleName);
        // A QLineEdit cuts text at 32767 characters unless told otherwise, so the limit is lifted
        // before the text goes in.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setText(text);
        openMenuWithShiftF10(box);
        return box;
    }
    case ControlKind::PasswordBox: {
        // The description's text is not put into a password box.
        auto* box = place<PasswordEdit>(window, name.constData(), geometry, accessibleName);
        openMenuWithShiftF10(box);
        return box;
    }
    case ControlKind::Label:
        return label(window, name.constData(), text, geometry);
    case ControlKind::CheckBox: {
        auto* box = captioned<QCheckBox>(window, name.constData(), text, geometry);
        box->setChecked(description.checked);
        return box;
    }
    case ControlKind::OptionButton: {
        auto* option = captioned<WrapRadioButton>(window, name.constData(), text, geometry);
        option->setChecked(description.checked);
        return option;
    }
    case ControlKind::FolderList:
        return place<FolderList>(window, name.constData(), geometry, accessibleName);
    case ControlKind::DriveList:
        return place<DriveList>(window, name.constData(), geometry, accessibleName);
    }
    // Reached only by a value outside the kinds above. makeControls works with the widget it gets,
    // so a new kind needs its own case.
    return nullptr;
}

} // namespace

void applyDescription(QWidget* window, const WindowDescription& description)
{
    window->setObjectName(qt(description.objectName));
    window->setWindowTitle(qt(description.caption));
    paintTeal(window);
    if (description.hasPlace) {
        window->setGeometry(fromTwips(description.left), fromTwips(description.top),
                            fromTwips(description.clientWidth), fromTwips(description.clientHeight));
    }
    // Set with or without a place: a window without one still gets its size, and Qt or the window
    // system chooses the position.
    window->setFixedSize(fromTwips(description.clientWidth), fromTwips(description.clientHeight));
}

// The window owns the widgets as their parent; the vector only points to them. Labels are in it
// too, so made[i] belongs to controls[i].
std::vector<QWidget*> makeControls(QWidget* window, std::span<const ControlDescription> controls)
{
    std::vector<QWidget*> made;
    QWidget* previous = nullptr;
    for (const ControlDescription& description : controls) {
        QWidget* control = makeControl(window, description);
        if (!description.toolTip.empty())
            control->setToolTip(qt(description.toolTip));
        // Labels take no focus and stand outside the chain.
        if (description.kind != ControlKind::Label) {
            // Links are made pair by pair in list order: for a box, a label and a button, the only
            // link is box to button.
            if (previous)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
        made.push_back(control);
    }
    return made;
}

} // namespace tamberly
