/*
 * Builds the main window and turns its length box and check boxes into a password that is kept
 * twice: in the read-only box and in m_state.heldPassword. generate() fills both and clear()
 * empties both; print() uses the held one, while save() and the dialog it opens read the box. A
 * timer keeps calling ticker(), which draws the random length that the next generate() hands to
 * decideLength() and shows or hides the length controls. generate(), print() and save() run inside
 * guarded(), so an exception there ends in a message box.
 */
#include "frm_gen.h"

#include "controls.h"
#include "frm_save.h"
#include "guarded.h"
#include "password_generator.h"
#include "random_length.h"
#include "tamberly_config.h"
#include "twips.h"
#include "wrap_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <limits>

namespace tamberly {

namespace {

const QString CaptionPrefix = QStringLiteral("Генератор паролей для пользователя:   ");

} // namespace

// A partly checked box leaves the switch and reaches the last return, so the function has a result
// for every state. Callers compare with Checked or Unchecked, never with a bool, because grayed
// counts as neither.
int checkValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Unchecked:
        return Unchecked;
    case Qt::Checked:
        return Checked;
    case Qt::PartiallyChecked:
        break;
    }
    return Grayed;
}

// The order matters: load() replaces the plain title set here, and the timer starts last because
// ticker() uses the controls that buildControls() creates.
FrmGen::FrmGen(const Runtime& runtime, ProgramState& state, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_runtime(runtime),
      m_state(state)
{
    setObjectName(QStringLiteral("frmGen"));
    setWindowTitle(QStringLiteral("Генератор паролей"));
    paintTeal(this);
    setSizeGripEnabled(false);
    setGeometry(fromTwips(4350), fromTwips(3600), fromTwips(6570), fromTwips(3345));
    setFixedSize(fromTwips(6570), fromTwips(3345));

    buildControls();
    load();
    m_cmdGen->setFocus();

    m_tmrEd = new QTimer(this);
    m_tmrEd->setObjectName(QStringLiteral("tmrEd"));
    m_tmrEd->setTimerType(Qt::PreciseTimer);
    m_tmrEd->setInterval(1);
    connect(m_tmrEd, &QTimer::timeout, this, &FrmGen::ticker);
    m_tmrEd->start();
}

FrmGen::~FrmGen()
{
    // The save dialog has no parent, so Qt's ownership would not delete it with this window, and
    // its password source calls back into this object. If its close box has already destroyed it,
    // the QPointer is null and the delete does nothing.
    delete m_frmSave.data();
}

void FrmGen::buildControls()
{
    // Created in tab order, so the focus chain follows it.
    m_cmdGen = captioned<WrapButton>(this, "cmdGen", QStringLiteral("Сгенерировать пароль"),
                                     twipsRect(5160, 120, 1335, 495));
    m_cmdGen->setDefault(true);
    m_cmdQuit =
        captioned<WrapButton>(this, "cmdQuit", QStringLiteral("Выход"), twipsRect(5520, 2520, 855, 375));

    m_txtdlin =
        place<QLineEdit>(this, "txtdlin", twipsRect(1560, 1560, 495, 285), QStringLiteral("Длина пароля:"));
    // Lifts QLineEdit's default limit of 32767 characters, so overlong input reaches
    // decideLength() uncut.
    m_txtdlin->setMaxLength(std::numeric_limits<int>::max());
    m_txtdlin->setText(QStringLiteral("8"));
    m_txtdlin->setToolTip(QStringLiteral("Длина пароля:"));

    m_lblLong = label(this, "lblLong", QStringLiteral("Длина пароля:"), twipsRect(360, 1560, 1215, 255));

    m_txtPass = place<QPlainTextEdit>(this, "txtPass", twipsRect(240, 120, 4815, 1215),
                                      QStringLiteral("Ваш пароль:"));
    m_txtPass->setToolTip(QStringLiteral("Ваш пароль:"));
    // setReadOnly() resets the interaction flags, so selection by keyboard has to be switched on
    // after it.
    m_txtPass->setReadOnly(true);
    m_txtPass->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_txtPass->setFocusPolicy(Qt::StrongFocus);
    m_txtPass->setTabChangesFocus(true);
    m_txtPass->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtPass->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtPass->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A password has no blanks; it wraps wherever the line is full.
    m_txtPass->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    m_chkRandomDlina = captioned<QCheckBox>(
        this, "chkRandomDlina", QStringLiteral("Случайное число символов    (Максимум-254 символа)"),
        twipsRect(120, 1920, 4575, 195));
    m_lblMax =
        label(this, "lblMax", QStringLiteral("(Максимум-254 символа)"), twipsRect(2160, 1560, 2055, 255));
    m_cmdPrint =
        captioned<WrapButton>(this, "cmdPrint", QStringLiteral("Печать"), twipsRect(5520, 2040, 855, 375));
    m_chkBlag = captioned<QCheckBox>(this, "chkBlag", QStringLiteral("Благозвучность   (согласная-гласная)"),
                                     twipsRect(120, 2400, 3255, 195));
    m_chkBlag->setChecked(true);
    m_lblClear =
        captioned<WrapButton>(this, "lblClear", QStringLiteral("Очистить"), twipsRect(5520, 1560, 855, 375));
    m_cmdSave = captioned<WrapButton>(this, "cmdSave", QStringLiteral("  Сохранить        пароль "),
                                      twipsRect(5280, 840, 1095, 495));
    m_cmdAbout = captioned<WrapButton>(this, "Комманда1", QStringLiteral("О программе и авторе"),
                                       twipsRect(360, 2760, 2175, 375));

    // Links each control to the one before it, nine links for the ten controls; the loop starts at
    // 1 because the first has no predecessor. The labels take no part in the Tab order.
    QWidget* const order[] = {m_cmdGen,   m_cmdQuit, m_txtdlin,  m_txtPass, m_chkRandomDlina,
                              m_cmdPrint, m_chkBlag, m_lblClear, m_cmdSave, m_cmdAbout};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_cmdGen, &QPushButton::clicked, this, &FrmGen::generate);
    connect(m_cmdQuit, &QPushButton::clicked, this, &FrmGen::quit);
    connect(m_cmdPrint, &QPushButton::clicked, this, &FrmGen::print);
    connect(m_lblClear, &QPushButton::clicked, this, &FrmGen::clear);
    connect(m_cmdSave, &QPushButton::clicked, this, &FrmGen::save);
    connect(m_cmdAbout, &QPushButton::clicked, this, &FrmGen::about);
}

void FrmGen::load()
{
    // If the user name cannot be read, guarded() shows the error and the window still opens, under
    // the plain title from the constructor.
    guarded(m_runtime.messages,
            [this] { setWindowTitle(CaptionPrefix + m_runtime.userName.currentUserName()); });
}

QString FrmGen::passwordText() const
{
    return m_txtPass->toPlainText();
}

void FrmGen::generate()
{
    guarded(m_runtime.messages, [this] {
        // m_state.randomLength holds the value from the latest tick, so the moment of the click
        // picks the random length.
        const LengthDecision decision =
            decideLength(m_txtdlin->text(), checkValue(m_chkRandomDlina), m_state.randomLength);
        // A prompt returns before anything is cleared, so the previous password stays on screen
        // and can still be printed or saved.
        if (decision.kind == LengthDecision::Kind::Prompt) {
            m_runtime.messages.show(QStringLiteral("Введите значение длины пароля"), MessageStyle::Plain);
            return;
        }
        // From here the old password is gone from both places, even when the length is then
        // rejected: Print gets an empty string, and Save refuses the empty box.
        m_txtPass->clear();
        m_state.heldPassword.clear();
        if (decision.kind == LengthDecision::Kind::Reject) {
            showRejection();
            return;
        }
        // Only a fully checked box chooses the euphonious kind; unchecked and grayed both give the
        // mixed one.
        m_state.heldPassword = checkValue(m_chkBlag) == Checked
                                   ? euphoniousPassword(decision.length, m_runtime.random)
                                   : mixedPassword(decision.length, m_runtime.random);
        m_txtPass->setPlainText(m_state.heldPassword);
    });
}

// The range message comes with every rejection. The second message, addressed to the user by name,
// follows only when the counter, which lasts as long as this window, returns true for this
// rejection.
void FrmGen::showRejection()
{
    m_runtime.messages.show(QStringLiteral("Длина пароля:  от 1 до 254 символов"), MessageStyle::Critical);
    if (m_rejections.countRejection()) {
        m_runtime.messages.show(
            m_runtime.userName.currentUserName() + QStringLiteral(", ") +
                QStringLiteral("Я все про тебя знаю. Перестань баловаться и введи нормальное число..."),
            MessageStyle::Plain);
    }
}

void FrmGen::ticker()
{
    // Runs about a thousand times a second: no allocation, and setting a visibility a widget already
    // has costs nothing in Qt.
    m_state.randomLength = nextRandomLength(m_runtime.random);
    switch (checkValue(m_chkRandomDlina)) {
    case Unchecked:
        m_txtdlin->setVisible(true);
        m_lblMax->setVisible(true);
        m_lblLong->setVisible(true);
        break;
    case Checked:
        m_txtdlin->setVisible(false);
        m_lblMax->setVisible(false);
        m_lblLong->setVisible(false);
        break;
    // A grayed box leaves the length controls as they were.
    default:
        break;
    }
}

void FrmGen::clear()
{
    // Both copies must go together: with the box alone cleared, Print would still send the old
    // password.
    m_txtPass->clear();
    m_state.heldPassword.clear();
}

void FrmGen::print()
{
    // Prints the held password rather than the box's text, so it does not depend on how the box
    // wraps it.
    guarded(m_runtime.messages, [this] { m_runtime.printer.printLine(m_state.heldPassword); });
}

void FrmGen::quit()
{
    m_runtime.programEnd.endProgram();
}

void FrmGen::reject()
{
    // Esc and a close request from the window system both end the program, like Quit.
    quit();
}

void FrmGen::save()
{
    guarded(m_runtime.messages, [this] {
        // Tests the box, since that is the text the dialog will write.
        if (passwordText().isEmpty()) {
            m_runtime.messages.show(
                QStringLiteral("Вы хотите сохранить пустой пароль??? Сначала сгенерируйте!"),
                MessageStyle::Question);
            return;
        }
        // A new dialog is made on the first Save and again after its close box destroyed the last
        // one. After Cancel it is merely hidden, so it returns with its drive, folder and names
        // unchanged. If the constructor throws, the pointer stays null and the next Save tries
        // again.
        if (!m_frmSave) {
            // The dialog gets a function, not a copy of the password, so it writes what the box
            // shows when OK is pressed.
            m_frmSave = new FrmSave(m_runtime, [this] { return passwordText(); });
            m_frmSave->load();
        }
        m_frmSave->show();
    });
}

void FrmGen::about()
{
    m_runtime.messages.show(QStringLiteral("За получением исходников вы можете ") + QStringLiteral("\r\n") +
                                QStringLiteral("обратиться по адресу ") +
                                QStringLiteral(TAMBERLY_CONTACT_EMAIL) + QStringLiteral(".") +
                                QStringLiteral("\r\n") + QStringLiteral("Tamberly ") +
                                QStringLiteral(TAMBERLY_VERSION),
                            MessageStyle::Information, QStringLiteral("About Tamberly"));
}

} // namespace tamberly
