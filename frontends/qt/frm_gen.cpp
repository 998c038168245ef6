/*
 * Shows the main window as Qt widgets and carries traffic between them and the program's rules.
 * Clicks, the copy request and timer ticks go out through the events object, while texts, check
 * values and visibility pass through the view methods. The constructor builds the controls and the
 * timer, but the events pointer stays null until setEvents, which also starts the timer. The
 * button handlers use that pointer unchecked, so setEvents has to run before the user can reach
 * the window.
 */
#include "frm_gen.h"

#include "described_controls.h"
#include "password_box.h"
#include "password_edit.h"
#include "qt_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tamberly {

// The switch has no default: a partly checked box breaks out to the last return, which also gives
// a result for a value outside the enumeration.
CheckValue checkValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Unchecked:
        return CheckValue::Unchecked;
    case Qt::Checked:
        return CheckValue::Checked;
    case Qt::PartiallyChecked:
        break;
    }
    return CheckValue::Grayed;
}

// With CustomizeWindowHint the window gets just the decorations named here, a title bar without
// system menu or close button.
FrmGen::FrmGen(QWidget* parent) : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    applyDescription(this, MainWindow);
    setSizeGripEnabled(false);
    buildControls();
    m_generateButton->setFocus();

    // Set up but not started here, because a tick would go through m_events while it is still
    // null.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setObjectName(QStringLiteral("tmrEd"));
    m_tickTimer->setTimerType(Qt::PreciseTimer);
    m_tickTimer->setInterval(1);
    connect(m_tickTimer, &QTimer::timeout, this, [this] { m_events->tick(); });
}

void FrmGen::setEvents(MainWindowEvents& events)
{
    m_events = &events;
    m_tickTimer->start();
}

void FrmGen::buildControls()
{
    const std::vector<QWidget*> controls = makeControls(this, MainWindowControls);
    // The enumerator's number is the index into the vector, and the casts below are not checked at
    // run time, so the order and kind of the entries in MainWindowControls must match
    // MainWindowControl.
    const auto made = [&](MainWindowControl control) { return controls[static_cast<std::size_t>(control)]; };
    m_generateButton = static_cast<QPushButton*>(made(MainWindowControl::GenerateButton));
    m_quitButton = static_cast<QPushButton*>(made(MainWindowControl::QuitButton));
    m_lengthBox = static_cast<QLineEdit*>(made(MainWindowControl::LengthBox));
    m_lengthLabel = static_cast<QLabel*>(made(MainWindowControl::LengthLabel));
    m_passwordBox = static_cast<PasswordEdit*>(made(MainWindowControl::PasswordBox));
    m_randomLengthCheck = static_cast<QCheckBox*>(made(MainWindowControl::RandomLengthCheck));
    m_maximumLabel = static_cast<QLabel*>(made(MainWindowControl::MaximumLabel));
    m_printButton = static_cast<QPushButton*>(made(MainWindowControl::PrintButton));
    m_euphonyCheck = static_cast<QCheckBox*>(made(MainWindowControl::EuphonyCheck));
    m_clearButton = static_cast<QPushButton*>(made(MainWindowControl::ClearButton));
    m_saveButton = static_cast<QPushButton*>(made(MainWindowControl::SaveButton));
    m_aboutButton = static_cast<QPushButton*>(made(MainWindowControl::AboutButton));

    connect(m_generateButton, &QPushButton::clicked, this, [this] { m_events->generate(); });
    connect(m_quitButton, &QPushButton::clicked, this, [this] { m_events->quit(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { m_events->print(); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { m_events->clear(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_events->save(); });
    connect(m_aboutButton, &QPushButton::clicked, this, [this] { m_events->about(); });
    connect(m_passwordBox, &PasswordEdit::copyRequested, this, [this] { m_events->copy(); });
}

void FrmGen::setCaption(std::u16string_view caption)
{
    setWindowTitle(qt(caption));
}

std::u16string FrmGen::lengthText() const
{
    return u16(m_lengthBox->text());
}

CheckValue FrmGen::randomLengthValue() const
{
    return checkValue(m_randomLengthCheck);
}

CheckValue FrmGen::euphonyValue() const
{
    return checkValue(m_euphonyCheck);
}

SecretString FrmGen::passwordText() const
{
    return SecretString(m_passwordBox->password());
}

SecretString FrmGen::selectedPasswordText() const
{
    return SecretString(m_passwordBox->selectedPassword());
}

// Goes through showPassword rather than the box's own setter, so the font size is chosen afresh
// for each text.
void FrmGen::setPasswordText(std::u16string_view text)
{
    showPassword(m_passwordBox, text);
}

void FrmGen::setLengthInputVisible(bool visible)
{
    // Qt returns at once for a visibility a widget already has.
    m_lengthBox->setVisible(visible);
    m_maximumLabel->setVisible(visible);
    m_lengthLabel->setVisible(visible);
}

void FrmGen::stopTicking()
{
    m_tickTimer->stop();
}

// QDialog::reject is not called, so nothing here hides the window; before setEvents a rejection
// has no effect.
void FrmGen::reject()
{
    // Esc and a close request from the window system both end the program, like Quit.
    if (m_events)
        m_events->quit();
}

} // namespace tamberly
