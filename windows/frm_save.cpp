/*
 * Lets the user choose a drive, folder, name and format, then writes the password to a file and
 * ends the program. The drive box drives the folder list: a new selection runs driveChange(),
 * which moves the list to that drive's root or falls back to the second drive. Opening a folder in
 * the list comes back through openFolder(). ok() joins the list's path, the name and the
 * extension, and fetches the password only then. The owner calls load() once, after construction
 * and before show().
 */
#include "frm_save.h"

#include "controls.h"
#include "folder_list.h"
#include "guarded.h"
#include "password_file.h"
#include "twips.h"
#include "wrap_button.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace tamberly {

FrmSave::FrmSave(const Runtime& runtime, PasswordSource password)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_runtime(runtime), m_password(std::move(password))
{
    setObjectName(QStringLiteral("frmSave"));
    // The close box destroys the dialog, which clears the owner's QPointer; cancel() only hides
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Сохранить пароль"));
    paintTeal(this);
    setFixedSize(fromTwips(5280), fromTwips(3570));
    buildControls();

    // Before the load step: the drive and the folder of the working folder.
    const QString working = QDir::currentPath();
    // m_drives and the drive box keep the same order, so an index in one is valid in the other;
    // driveChange() relies on this.
    m_drives = m_runtime.drives.drives();
    for (const Drive& drive : m_drives)
        m_dskEd->addItem(drive.text);
    m_dskEd->setCurrentIndex(int(driveIndexOf(m_drives, working)));
    m_dirEd->setPath(working);

    // Connected only after the box is filled and set: adding the first entry already changes the
    // index, and driveChange() would replace the working folder with a drive root.
    connect(m_dskEd, &QComboBox::currentIndexChanged, this,
            [this] { guarded(m_runtime.messages, [this] { driveChange(); }); });
    connect(m_dirEd, &FolderList::openRequested, this, &FrmSave::openFolder);
    m_dirEd->setFocus();
}

void FrmSave::buildControls()
{
    // Created in tab order; on screen the options stand .doc, .txt, other from the top.
    m_dirEd = place<FolderList>(this, "dirEd", twipsRect(120, 120, 2175, 2115), QStringLiteral("Папка"));
    m_stgOther = captioned<WrapRadioButton>(this, "stgOther",
                                            QStringLiteral("Другой формат: (введите имя файла и расширение)"),
                                            twipsRect(2520, 1680, 2655, 555));
    m_stgDoc = captioned<WrapRadioButton>(this, "stgDoc", QStringLiteral("Документ Microsoft Word"),
                                          twipsRect(2520, 720, 2415, 255));
    m_stgTxt = captioned<WrapRadioButton>(this, "stgTxt", QStringLiteral("Текстовый документ (.txt)"),
                                          twipsRect(2520, 1200, 2415, 375));
    // Radio buttons with one parent exclude each other, so checking this one makes .txt the
    // starting format and leaves the other two off.
    m_stgTxt->setChecked(true);
    m_txtName =
        place<QLineEdit>(this, "txtName", twipsRect(1080, 2400, 3975, 375), QStringLiteral("Имя файла "));
    m_txtName->setText(QStringLiteral("MyPassword"));
    m_txtName->setMaxLength(std::numeric_limits<int>::max());
    m_lblName = label(this, "lblName", QStringLiteral("Имя файла "), twipsRect(120, 2520, 855, 255));
    m_cmdOK = captioned<WrapButton>(this, "cmdOK", QStringLiteral("ОК"), twipsRect(4200, 3120, 855, 375));
    m_cmdCancel =
        captioned<WrapButton>(this, "cmdCancel", QStringLiteral("Отмена"), twipsRect(3120, 3120, 975, 375));
    m_txtHave = place<QLineEdit>(this, "txtHave", twipsRect(1080, 3000, 1815, 375),
                                 QStringLiteral("Для чего пароль"));
    m_txtHave->setText(QStringLiteral("Для всего"));
    m_txtHave->setMaxLength(std::numeric_limits<int>::max());
    m_lblHave = label(this, "lblHave", QStringLiteral("Для чего пароль"), twipsRect(120, 3000, 855, 495));
    m_dskEd = place<QComboBox>(this, "dskEd", twipsRect(2640, 120, 2175, 315), QStringLiteral("Диск"));

    QWidget* const order[] = {m_dirEd, m_stgOther,  m_stgDoc,  m_stgTxt, m_txtName,
                              m_cmdOK, m_cmdCancel, m_txtHave, m_dskEd};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_cmdOK, &QPushButton::clicked, this, &FrmSave::ok);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FrmSave::cancel);
}

// A changed index runs driveChange() through the signal. When the working folder is already on the
// second drive, nothing is emitted and the list stays on the working folder.
void FrmSave::load()
{
    // With fewer than two drives there is no second entry to move to.
    if (m_dskEd->count() > 1)
        m_dskEd->setCurrentIndex(1);
}

void FrmSave::driveChange()
{
    const int index = m_dskEd->currentIndex();
    // An empty drive box has index -1.
    if (index < 0 || index >= m_drives.size())
        return;
    const Drive drive = m_drives[index];
    try {
        // setPath() throws before it touches the rows, so an unreadable drive leaves the earlier
        // folder listed. The CD-ROM check only warns; the drive stays selected.
        m_dirEd->setPath(drive.root);
        if (m_runtime.drives.isCdRom(drive))
            m_runtime.messages.show(QStringLiteral("Невозможно произвести запись на этот носитель!"),
                                    MessageStyle::Critical);
    } catch (const RuntimeError&) {
        recoverFromUnreadableDrive();
    }
}

// Cannot loop: if the first drive fails, index 1 is selected and driveChange() runs again inside
// this call; if that fails too, setting index 1 again emits nothing. The inner message box then
// appears before the outer one.
void FrmSave::recoverFromUnreadableDrive()
{
    // Re-enters the drive change for the second entry when that changes the selection.
    if (m_dskEd->count() > 1)
        m_dskEd->setCurrentIndex(1);
    m_runtime.messages.show(QStringLiteral("Этот диск не доступен!"), MessageStyle::Critical);
}

void FrmSave::openFolder(const QString& folder)
{
    // A folder that cannot be read ends in a message box, with the list still on the old folder.
    guarded(m_runtime.messages, [&] { m_dirEd->setPath(folder); });
}

void FrmSave::ok()
{
    guarded(m_runtime.messages, [this] {
        // The format changes only the extension, as the same writer serves all three: MyPassword
        // becomes MyPassword.txt or MyPassword.doc, while with the third option the name is used
        // as typed.
        QString extension = QStringLiteral(".txt");
        const QString name = m_txtName->text();
        if (m_stgDoc->isChecked())
            extension = QStringLiteral(".doc");
        if (!m_stgTxt->isChecked() && !m_stgDoc->isChecked() && m_stgOther->isChecked())
            extension.clear();
        const QString target = QDir(m_dirEd->path()).filePath(name + extension);
        // An exception here skips both the success message and the end of the program, so the
        // dialog stays open for another try.
        writePasswordFile(target, m_txtHave->text(), m_password());
        m_runtime.messages.show(QStringLiteral("Ваш пароль сохранен в файле ") +
                                    QDir::toNativeSeparators(target),
                                MessageStyle::Information);
        m_runtime.programEnd.endProgram();
    });
}

void FrmSave::cancel()
{
    // Keeps the object and its entries for the next Save.
    hide();
}

} // namespace tamberly
