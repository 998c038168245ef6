// The Qt save dialog: draws the save dialog and forwards the user's actions to the core.

#include "qt_save_dialog.h"

#include "described_controls.h"
#include "folder_list.h"
#include "option_group.h"
#include "qt_text.h"
#include "save_dialog_accessible.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tamberly {

// Builds the controls first and wires their signals second, since the member pointers are null
// until buildControls has run. The dialog keeps only a reference to events, which must therefore
// outlive it.
QtSaveDialog::QtSaveDialog(SaveDialogEvents& events)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_events(events)
{
    // Qt keeps the accessible interface it first makes for a widget, so the factory has to be in
    // place before the folder list exists. Later dialogs repeat the call without effect.
    installSaveDialogAccessibility();
    applyDescription(this, SaveDialog);
    buildControls();

    // Only the user's pick is reported; a selection made from code is not.
    connect(m_driveList, &QComboBox::activated, this, [this](int index) {
        // A negative index would turn into a huge std::size_t in the cast below.
        if (index >= 0)
            m_events.drivePicked(std::size_t(index));
    });
    connect(m_folderList, &FolderList::openRequested, this,
            [this](const NativePath& folder) { m_events.folderOpened(folder); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { m_events.ok(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_events.cancel(); });
    m_folderList->setFocus();
}

void QtSaveDialog::buildControls()
{
    // The result is indexed by the enum's value, so SaveDialogControls must stay in the order of
    // SaveDialogControl. The casts below are unchecked: an entry of another widget class would
    // give undefined behaviour.
    const std::vector<QWidget*> controls = makeControls(this, SaveDialogControls);
    const auto made = [&](SaveDialogControl control) { return controls[static_cast<std::size_t>(control)]; };
    m_folderList = static_cast<FolderList*>(made(SaveDialogControl::FolderList));
    m_otherOption = static_cast<QRadioButton*>(made(SaveDialogControl::OtherOption));
    m_docOption = static_cast<QRadioButton*>(made(SaveDialogControl::DocOption));
    m_txtOption = static_cast<QRadioButton*>(made(SaveDialogControl::TxtOption));
    m_nameBox = static_cast<QLineEdit*>(made(SaveDialogControl::NameBox));
    m_nameLabel = static_cast<QLabel*>(made(SaveDialogControl::NameLabel));
    m_okButton = static_cast<QPushButton*>(made(SaveDialogControl::OkButton));
    m_cancelButton = static_cast<QPushButton*>(made(SaveDialogControl::CancelButton));
    m_purposeBox = static_cast<QLineEdit*>(made(SaveDialogControl::PurposeBox));
    m_purposeLabel = static_cast<QLabel*>(made(SaveDialogControl::PurposeLabel));
    m_driveList = static_cast<QComboBox*>(made(SaveDialogControl::DriveList));
    // One tab stop; the arrows go round in tab order, which taken round is the order on screen too.
    new OptionGroup({m_otherOption, m_docOption, m_txtOption}, this);
}

// Rows keep the order of texts, so picking the third drive reports index 2 to drivePicked.
void QtSaveDialog::setDrives(const std::vector<std::u16string>& texts)
{
    m_driveList->clear();
    for (const std::u16string& text : texts)
        m_driveList->addItem(qt(text));
}

void QtSaveDialog::setDriveIndex(std::size_t index)
{
    // Needs the rows from setDrives; an index past the last one leaves no drive selected.
    m_driveList->setCurrentIndex(int(index));
}

void QtSaveDialog::showFolder(const FolderListing& listing)
{
    m_folderList->showListing(listing);
}

// A copy of what the box holds at the moment of the call, neither trimmed nor checked here.
std::u16string QtSaveDialog::nameText() const
{
    return u16(m_nameBox->text());
}

std::u16string QtSaveDialog::purposeText() const
{
    return u16(m_purposeBox->text());
}

bool QtSaveDialog::isChosen(FileOption option) const
{
    switch (option) {
    case FileOption::Other:
        return m_otherOption->isChecked();
    case FileOption::Doc:
        return m_docOption->isChecked();
    case FileOption::Txt:
        return m_txtOption->isChecked();
    }
    // Reached only by a value outside the three enumerators.
    return false;
}

void QtSaveDialog::show()
{
    // The qualified name picks QWidget's function; a bare show() would call this override again
    // without end.
    QWidget::show();
}

void QtSaveDialog::hide()
{
    QWidget::hide();
}

// Runs when the window is asked to close; hide() does not come through here, so hiding from code
// sends no closeBox.
void QtSaveDialog::closeEvent(QCloseEvent* event)
{
    // The window is discarded later, by the next Save; deleting it inside its own event is unsafe.
    event->accept();
    m_events.closeBox();
}

std::unique_ptr<SaveDialogView> QtSaveDialogs::create(SaveDialogEvents& events)
{
    // The window has no Qt parent, so the returned pointer is its sole owner.
    return std::make_unique<QtSaveDialog>(events);
}

} // namespace tamberly
