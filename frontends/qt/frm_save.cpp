/*
 * Builds the save dialog at fixed twips positions and connects it to its events object. The user's
 * actions leave as events: a drive picked, a folder opened, OK, Cancel or the close box. In the
 * other direction the view methods fill the drive and folder lists and read the fields and options
 * straight from the widgets, so no second copy of the input is kept. Opening a folder changes
 * nothing in the list by itself; the list changes when showFolder is called with a new listing.
 */
#include "frm_save.h"

#include "controls.h"
#include "drive_list.h"
#include "folder_list.h"
#include "option_group.h"
#include "qt_text.h"
#include "texts.h"
#include "twips.h"
#include "wrap_button.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace tamberly {

FrmSave::FrmSave(SaveDialogEvents& events)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_events(events)
{
    setObjectName(QStringLiteral("frmSave"));
    setWindowTitle(qt(texts::SaveDialogCaption));
    paintTeal(this);
    setFixedSize(fromTwips(5280), fromTwips(3570));
    buildControls();

    // Only the user's pick is reported; a selection made from code is not.
    connect(m_dskEd, &QComboBox::activated, this, [this](int index) {
        // A negative index means no entry, and the cast to std::size_t would turn it into a huge
        // number.
        if (index >= 0)
            m_events.drivePicked(std::size_t(index));
    });
    connect(m_dirEd, &FolderList::openRequested, this,
            [this](const NativePath& folder) { m_events.folderOpened(folder); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { m_events.ok(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { m_events.cancel(); });
    m_dirEd->setFocus();
}

void FrmSave::buildControls()
{
    // Created in tab order; on screen the options stand .doc, .txt, other from the top.
    m_dirEd = place<FolderList>(this, "dirEd", twipsRect(120, 120, 2175, 2115), qt(texts::FolderListName));
    m_stgOther = captioned<WrapRadioButton>(this, "stgOther", qt(texts::OtherFormat),
                                            twipsRect(2520, 1680, 2655, 555));
    m_stgDoc =
        captioned<WrapRadioButton>(this, "stgDoc", qt(texts::WordDocument), twipsRect(2520, 720, 2415, 255));
    m_stgTxt =
        captioned<WrapRadioButton>(this, "stgTxt", qt(texts::TextDocument), twipsRect(2520, 1200, 2415, 375));
    // Checked before the OptionGroup is made below, which gives tab focus to the checked option;
    // with none checked, Tab would pass all three by.
    m_stgTxt->setChecked(true);
    m_txtName = place<QLineEdit>(this, "txtName", twipsRect(1080, 2400, 3975, 375), qt(texts::NameLabel));
    m_txtName->setText(qt(texts::InitialName));
    // QLineEdit cuts its text at 32767 characters unless told otherwise; the largest int lifts
    // that limit.
    m_txtName->setMaxLength(std::numeric_limits<int>::max());
    m_lblName = label(this, "lblName", qt(texts::NameLabel), twipsRect(120, 2520, 855, 255));
    m_cmdOK = captioned<WrapButton>(this, "cmdOK", qt(texts::OkCaption), twipsRect(4200, 3120, 855, 375));
    m_cmdCancel =
        captioned<WrapButton>(this, "cmdCancel", qt(texts::CancelCaption), twipsRect(3120, 3120, 975, 375));
    m_txtHave = place<QLineEdit>(this, "txtHave", twipsRect(1080, 3000, 1815, 375), qt(texts::PurposeLabel));
    m_txtHave->setText(qt(texts::InitialPurpose));
    m_txtHave->setMaxLength(std::numeric_limits<int>::max());
    m_lblHave = label(this, "lblHave", qt(texts::PurposeLabel), twipsRect(120, 3000, 855, 495));
    m_dskEd = place<DriveList>(this, "dskEd", twipsRect(2640, 120, 2175, 315), qt(texts::DriveListName));

    QWidget* const order[] = {m_dirEd, m_stgOther,  m_stgDoc,  m_stgTxt, m_txtName,
                              m_cmdOK, m_cmdCancel, m_txtHave, m_dskEd};
    // Starts at 1 because each step links a widget to the one before it: nine widgets make eight
    // links, the last from m_txtHave to m_dskEd. The two labels stay out of the chain.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // One tab stop; the arrows go round in tab order, which taken round is the order on screen too.
    new OptionGroup({m_stgOther, m_stgDoc, m_stgTxt}, this);
}

// Entries go in by the order of the texts, so the index later reported by drivePicked is also the
// index into this vector.
void FrmSave::setDrives(const std::vector<std::u16string>& texts)
{
    m_dskEd->clear();
    for (const std::u16string& text : texts)
        m_dskEd->addItem(qt(text));
}

void FrmSave::setDriveIndex(std::size_t index)
{
    m_dskEd->setCurrentIndex(int(index));
}

void FrmSave::showFolder(const FolderListing& listing)
{
    m_dirEd->showListing(listing);
}

// The text is neither trimmed nor checked here and may be empty.
std::u16string FrmSave::nameText() const
{
    return u16(m_txtName->text());
}

std::u16string FrmSave::purposeText() const
{
    return u16(m_txtHave->text());
}

bool FrmSave::isChosen(FileOption option) const
{
    switch (option) {
    case FileOption::Other:
        return m_stgOther->isChecked();
    case FileOption::Doc:
        return m_stgDoc->isChecked();
    case FileOption::Txt:
        return m_stgTxt->isChecked();
    }
    // Reached only with a value outside the three cases.
    return false;
}

// QWidget's show is not virtual, so this override joins it to the interface's; the qualified call
// keeps it from calling itself.
void FrmSave::show()
{
    QWidget::show();
}

// Hiding sends no close event, so closeBox is not reported for it.
void FrmSave::hide()
{
    QWidget::hide();
}

void FrmSave::closeEvent(QCloseEvent* event)
{
    // The window is discarded later, by the next Save; deleting it inside its own event is unsafe.
    event->accept();
    // Runs while the window is still on screen, since Qt hides it only after this handler returns.
    m_events.closeBox();
}

// The caller owns the dialog, which keeps a reference to the events object; that object must
// outlive it.
std::unique_ptr<SaveDialogView> QtSaveDialogs::create(SaveDialogEvents& events)
{
    return std::make_unique<FrmSave>(events);
}

} // namespace tamberly
