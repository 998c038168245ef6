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
    m_cmdGen->setFocus();

    m_tmrEd = new QTimer(this);
    m_tmrEd->setObjectName(QStringLiteral("tmrEd"));
    m_tmrEd->setTimerType(Qt::PreciseTimer);
    m_tmrEd->setInterval(1);
    connect(m_tmrEd, &QTimer::timeout, this, [this] { m_events->tick(); });
}

void FrmGen::setEvents(MainWindowEvents& events)
{
    m_events = &events;
    m_tmrEd->start();
}

void FrmGen::buildControls()
{
    // Created in tab order, so the focus chain follows it.
    m_cmdGen =
        captioned<WrapButton>(this, "cmdGen", qt(texts::GenerateCaption), twipsRect(5160, 120, 1335, 495));
    m_cmdGen->setDefault(true);
    m_cmdQuit =
        captioned<WrapButton>(this, "cmdQuit", qt(texts::QuitCaption), twipsRect(5520, 2520, 855, 375));

    m_txtdlin = place<QLineEdit>(this, "txtdlin", twipsRect(1560, 1560, 495, 285), qt(texts::LengthToolTip));
    m_txtdlin->setMaxLength(std::numeric_limits<int>::max());
    m_txtdlin->setText(qt(texts::InitialLength));
    m_txtdlin->setToolTip(qt(texts::LengthToolTip));

    m_lblLong = label(this, "lblLong", qt(texts::LengthLabel), twipsRect(360, 1560, 1215, 255));

    auto* password =
        place<PasswordEdit>(this, "txtPass", twipsRect(240, 120, 4815, 1215), qt(texts::PasswordToolTip));
    m_txtPass = password;
    m_txtPass->setToolTip(qt(texts::PasswordToolTip));
    m_txtPass->setReadOnly(true);
    m_txtPass->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_txtPass->setFocusPolicy(Qt::StrongFocus);
    m_txtPass->setTabChangesFocus(true);
    m_txtPass->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtPass->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtPass->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    preparePasswordBox(m_txtPass);

    m_chkRandomDlina = captioned<QCheckBox>(this, "chkRandomDlina", qt(texts::RandomLengthCaption),
                                            twipsRect(120, 1920, 4575, 195));
    m_lblMax = label(this, "lblMax", qt(texts::MaximumLabel), twipsRect(2160, 1560, 2055, 255));
    m_cmdPrint =
        captioned<WrapButton>(this, "cmdPrint", qt(texts::PrintCaption), twipsRect(5520, 2040, 855, 375));
    m_chkBlag =
        captioned<QCheckBox>(this, "chkBlag", qt(texts::EuphonyCaption), twipsRect(120, 2400, 3255, 195));
    m_chkBlag->setChecked(true);
    m_lblClear =
        captioned<WrapButton>(this, "lblClear", qt(texts::ClearCaption), twipsRect(5520, 1560, 855, 375));
    m_cmdSave =
        captioned<WrapButton>(this, "cmdSave", qt(texts::SaveCaption), twipsRect(5280, 840, 1095, 495));
    m_cmdAbout =
        captioned<WrapButton>(this, "Комманда1", qt(texts::AboutCaption), twipsRect(360, 2760, 2175, 375));

    QWidget* const order[] = {m_cmdGen,   m_cmdQuit, m_txtdlin,  m_txtPass, m_chkRandomDlina,
                              m_cmdPrint, m_chkBlag, m_lblClear, m_cmdSave, m_cmdAbout};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_cmdGen, &QPushButton::clicked, this, [this] { m_events->generate(); });
    connect(m_cmdQuit, &QPushButton::clicked, this, [this] { m_events->quit(); });
    connect(m_cmdPrint, &QPushButton::clicked, this, [this] { m_events->print(); });
    connect(m_lblClear, &QPushButton::clicked, this, [this] { m_events->clear(); });
    connect(m_cmdSave, &QPushButton::clicked, this, [this] { m_events->save(); });
    connect(m_cmdAbout, &QPushButton::clicked, this, [this] { m_events->about(); });
    connect(password, &PasswordEdit::copyRequested, this, [this] { m_events->copy(); });
}

void FrmGen::setCaption(std::u16string_view caption)
{
    setWindowTitle(qt(caption));
}

std::u16string FrmGen::lengthText() const
{
    return u16(m_txtdlin->text());
}

CheckValue FrmGen::randomLengthValue() const
{
    return checkValue(m_chkRandomDlina);
}

CheckValue FrmGen::euphonyValue() const
{
    return checkValue(m_chkBlag);
}

std::u16string FrmGen::passwordText() const
{
    return u16(m_txtPass->toPlainText());
}

std::u16string FrmGen::selectedPasswordText() const
{
    return u16(m_txtPass->textCursor().selectedText());
}

void FrmGen::setPasswordText(std::u16string_view text)
{
    showPassword(m_txtPass, qt(text));
}

void FrmGen::setLengthInputVisible(bool visible)
{
    // Qt returns at once for a visibility a widget already has.
    m_txtdlin->setVisible(visible);
    m_lblMax->setVisible(visible);
    m_lblLong->setVisible(visible);
}

void FrmGen::stopTicking()
{
    m_tmrEd->stop();
}

void FrmGen::reject()
{
    // Esc and a close request from the window system both end the program, like Quit.
    if (m_events)
        m_events->quit();
}

} // namespace tamberly
