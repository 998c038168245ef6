#include "frm_gen.h"

#include "controls.h"
#include "password_box.h"
#include "password_edit.h"
#include "qt_text.h"
#include "texts.h"
#include "twips.h"
#include "wrap_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <limits>

namespace tamberly {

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

FrmGen::FrmGen(QWidget* parent) : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmGen"));
    setWindowTitle(qt(texts::StartCaption));
    paintTeal(this);
    setSizeGripEnabled(false);
    setGeometry(fromTwips(4350), fromTwips(3600), fromTwips(6570), fromTwips(3345));
    setFixedSize(fromTwips(6570), fromTwips(3345));

    buildControls();
    m_generateButton->setFocus();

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
    // Created in tab order, so the focus chain follows it.
    m_generateButton =
        captioned<WrapButton>(this, "cmdGen", qt(texts::GenerateCaption), twipsRect(5160, 120, 1335, 495));
    m_generateButton->setDefault(true);
    m_quitButton =
        captioned<WrapButton>(this, "cmdQuit", qt(texts::QuitCaption), twipsRect(5520, 2520, 855, 375));

    m_lengthBox =
        place<QLineEdit>(this, "txtdlin", twipsRect(1560, 1560, 495, 285), qt(texts::LengthToolTip));
    m_lengthBox->setMaxLength(std::numeric_limits<int>::max());
    m_lengthBox->setText(qt(texts::InitialLength));
    m_lengthBox->setToolTip(qt(texts::LengthToolTip));

    m_lengthLabel = label(this, "lblLong", qt(texts::LengthLabel), twipsRect(360, 1560, 1215, 255));

    auto* password =
        place<PasswordEdit>(this, "txtPass", twipsRect(240, 120, 4815, 1215), qt(texts::PasswordToolTip));
    m_passwordBox = password;
    m_passwordBox->setToolTip(qt(texts::PasswordToolTip));
    m_passwordBox->setReadOnly(true);
    m_passwordBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_passwordBox->setFocusPolicy(Qt::StrongFocus);
    m_passwordBox->setTabChangesFocus(true);
    m_passwordBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_passwordBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_passwordBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    preparePasswordBox(m_passwordBox);

    m_randomLengthCheck = captioned<QCheckBox>(this, "chkRandomDlina", qt(texts::RandomLengthCaption),
                                               twipsRect(120, 1920, 4575, 195));
    m_maximumLabel = label(this, "lblMax", qt(texts::MaximumLabel), twipsRect(2160, 1560, 2055, 255));
    m_printButton =
        captioned<WrapButton>(this, "cmdPrint", qt(texts::PrintCaption), twipsRect(5520, 2040, 855, 375));
    m_euphonyCheck =
        captioned<QCheckBox>(this, "chkBlag", qt(texts::EuphonyCaption), twipsRect(120, 2400, 3255, 195));
    m_euphonyCheck->setChecked(true);
    m_clearButton =
        captioned<WrapButton>(this, "lblClear", qt(texts::ClearCaption), twipsRect(5520, 1560, 855, 375));
    m_saveButton =
        captioned<WrapButton>(this, "cmdSave", qt(texts::SaveCaption), twipsRect(5280, 840, 1095, 495));
    m_aboutButton =
        captioned<WrapButton>(this, "Комманда1", qt(texts::AboutCaption), twipsRect(360, 2760, 2175, 375));

    QWidget* const order[] = {m_generateButton,    m_quitButton,  m_lengthBox,    m_passwordBox,
                              m_randomLengthCheck, m_printButton, m_euphonyCheck, m_clearButton,
                              m_saveButton,        m_aboutButton};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_generateButton, &QPushButton::clicked, this, [this] { m_events->generate(); });
    connect(m_quitButton, &QPushButton::clicked, this, [this] { m_events->quit(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { m_events->print(); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { m_events->clear(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_events->save(); });
    connect(m_aboutButton, &QPushButton::clicked, this, [this] { m_events->about(); });
    connect(password, &PasswordEdit::copyRequested, this, [this] { m_events->copy(); });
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

std::u16string FrmGen::passwordText() const
{
    return u16(m_passwordBox->toPlainText());
}

std::u16string FrmGen::selectedPasswordText() const
{
    return u16(m_passwordBox->textCursor().selectedText());
}

void FrmGen::setPasswordText(std::u16string_view text)
{
    showPassword(m_passwordBox, qt(text));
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

void FrmGen::reject()
{
    // Esc and a close request from the window system both end the program, like Quit.
    if (m_events)
        m_events->quit();
}

} // namespace tamberly
