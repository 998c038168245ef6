#pragma once

#include "main_window.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace tamberly {

class PasswordEdit;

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
    SecretString passwordText() const override;
    SecretString selectedPasswordText() const override;
    void setPasswordText(std::u16string_view text) override;
    void setLengthInputVisible(bool visible) override;
    void stopTicking() override;

protected:
    void reject() override;

private:
    void buildControls();

    MainWindowEvents* m_events = nullptr;

    QPushButton* m_generateButton = nullptr;
    QPushButton* m_quitButton = nullptr;
    QLineEdit* m_lengthBox = nullptr;
    QLabel* m_lengthLabel = nullptr;
    PasswordEdit* m_passwordBox = nullptr;
    QCheckBox* m_randomLengthCheck = nullptr;
    QLabel* m_maximumLabel = nullptr;
    QPushButton* m_printButton = nullptr;
    QCheckBox* m_euphonyCheck = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_aboutButton = nullptr;
    QTimer* m_tickTimer = nullptr;
};

// The value of a check box as the program's rules read it: 0 unchecked, 1 checked, 2 grayed.
CheckValue checkValue(const QCheckBox* box);

} // namespace tamberly
