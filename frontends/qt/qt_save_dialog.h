// The Qt save dialog: draws the save dialog and forwards the user's actions to the core.

#pragma once

#include "save_dialog.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tamberly {

class FolderList;

// The save dialog: a plain top-level window with no owner, so the main window stays usable and
// neither Enter nor Esc does anything here.
class QtSaveDialog : public QWidget, public SaveDialogView
{
    Q_OBJECT

public:
    explicit QtSaveDialog(SaveDialogEvents& events);

    void setDrives(const std::vector<std::u16string>& texts) override;
    void setDriveIndex(std::size_t index) override;
    void showFolder(const FolderListing& listing) override;
    std::u16string nameText() const override;
    std::u16string purposeText() const override;
    bool isChosen(FileOption option) const override;
    void show() override;
    void hide() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();

    SaveDialogEvents& m_events;

    FolderList* m_folderList = nullptr;
    QRadioButton* m_otherOption = nullptr;
    QRadioButton* m_docOption = nullptr;
    QRadioButton* m_txtOption = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QLabel* m_nameLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QLineEdit* m_purposeBox = nullptr;
    QLabel* m_purposeLabel = nullptr;
    QComboBox* m_driveList = nullptr;
};

// Makes each new save dialog as a Qt window.
class QtSaveDialogs final : public SaveDialogFactory
{
public:
    std::unique_ptr<SaveDialogView> create(SaveDialogEvents& events) override;
};

} // namespace tamberly
