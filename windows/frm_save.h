#pragma once

#include "drive_catalogue.h"
#include "runtime.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tamberly {

class FolderList;

// The save dialog: a plain top-level window with no owner, so the main window stays usable and
// neither Enter nor Esc does anything here. Its close box discards it.
class FrmSave : public QWidget
{
    Q_OBJECT

public:
    using PasswordSource = std::function<QString()>;

    // Starts on the drive and folder of the working folder; throws RuntimeError when that folder
    // cannot be read.
    FrmSave(const Runtime& runtime, PasswordSource password);

    // Moves to the second drive before the dialog is first shown.
    void load();
    void ok();
    void cancel();

private:
    void buildControls();
    void driveChange();
    void recoverFromUnreadableDrive();
    void openFolder(const QString& folder);

    Runtime m_runtime;
    PasswordSource m_password;
    QList<Drive> m_drives;

    FolderList* m_dirEd = nullptr;
    QRadioButton* m_stgOther = nullptr;
    QRadioButton* m_stgDoc = nullptr;
    QRadioButton* m_stgTxt = nullptr;
    QLineEdit* m_txtName = nullptr;
    QLabel* m_lblName = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QLineEdit* m_txtHave = nullptr;
    QLabel* m_lblHave = nullptr;
    QComboBox* m_dskEd = nullptr;
};

} // namespace tamberly
