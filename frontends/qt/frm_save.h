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
class FrmSave : public QWidget, public SaveDialogView
{
    Q_OBJECT

public:
    explicit FrmSave(SaveDialogEvents& events);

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

// Makes each new save dialog as a Qt window.
class QtSaveDialogs final : public SaveDialogFactory
{
public:
    std::unique_ptr<SaveDialogView> create(SaveDialogEvents& events) override;
};

} // namespace tamberly
