#pragma once

#include "main_window.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tamberly {

// The main window. A QDialog, because its default button takes Enter and its cancel button Esc.
class FrmGen : public QDialog, public MainWindowView
{
    Q_OBJECT

public:
    explicit FrmGen(QWidget* parent = nullptr);

    // Where the user's actions go; the timer starts ticking with it.
    void setEvents(MainWindowEvents& events);

    void setCaption(std::u16string_view caption) override;
    std::u16string lengthText() const override;
    CheckValue randomLengthValue() const override;
    CheckValue euphonyValue() const override;
    std::u16string passwordText() const override;
    std::u16string selectedPasswordText() const override;
    void setPasswordText(std::u16string_view text) override;
    void setLengthInputVisible(bool visible) override;
    void stopTicking() override;

protected:
    void reject() override;

private:
    void buildControls();

    MainWindowEvents* m_events = nullptr;

    QPushButton* m_cmdGen = nullptr;
    QPushButton* m_cmdQuit = nullptr;
    QLineEdit* m_txtdlin = nullptr;
    QLabel* m_lblLong = nullptr;
    QPlainTextEdit* m_txtPass = nullptr;
    QCheckBox* m_chkRandomDlina = nullptr;
    QLabel* m_lblMax = nullptr;
    QPushButton* m_cmdPrint = nullptr;
    QCheckBox* m_chkBlag = nullptr;
    QPushButton* m_lblClear = nullptr;
    QPushButton* m_cmdSave = nullptr;
    QPushButton* m_cmdAbout = nullptr;
    QTimer* m_tmrEd = nullptr;
};

// The value of a check box as the program's rules read it: 0 unchecked, 1 checked, 2 grayed.
CheckValue checkValue(const QCheckBox* box);

} // namespace tamberly
