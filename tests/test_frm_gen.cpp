/*
 * Drives the main window through its named child widgets, with fakes in place of the message
 * boxes, printer, random numbers, user name and program end. A test sets widgets or fakes, clicks,
 * then compares the widget texts, the shared ProgramState and what the fakes recorded. init()
 * builds a fresh set for each test row and cleanup() tears it down, so counters and texts start
 * anew. Tests about focus or visibility show the window first; the others click in a window that
 * was never shown.
 */
#include "fakes.h"
#include "frm_gen.h"
#include "tamberly_config.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace tamberly;
using namespace tamberly::testing;

// QtTest runs the private slots as tests, apart from init() and cleanup(), which it calls around
// each data row. A slot ending in _data fills the table for the slot of the same name without that
// ending, so the two names must be changed together.
class TestFrmGen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void caption_data();
    void caption();
    void startState();
    void controls_data();
    void controls();
    void tabOrder_data();
    void tabOrder();
    void enterInLengthBoxGenerates();
    void escapeQuits_data();
    void escapeQuits();
    void closeRequestQuits();
    void generate_data();
    void generate();
    void eighthRejectionNamesTheUser();
    void clearKeepsEverythingElse();
    void saveWithEmptyBoxAsks_data();
    void saveWithEmptyBoxAsks();
    void printSendsHeldPassword();
    void printFailureIsReported();
    void about();
    void randomLengthHidesTheLengthInput();
    void grayedCheckBoxLeavesVisibilityAlone();
    void generateUsesTheLatestTick();

private:
    // Returns a non-null pointer or aborts the whole run, so callers may use the result unchecked.
    // QVERIFY cannot do this job here, because it returns without a value and this function has to
    // return one.
    template <typename T> T* child(const char* name) const
    {
        // The UTF-8 conversion matters: one control has a Cyrillic object name, which a Latin-1
        // reading of the literal would not match.
        auto* widget = m_window->findChild<T*>(QString::fromUtf8(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    void showAndActivate();
    void generateWith(const QString& lengthText);

    // Declared in the order they are built, so that even without cleanup() the window would be
    // destroyed before the state and fakes it works on.
    std::unique_ptr<FakeRuntime> m_fakes;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<FrmGen> m_window;
};

// Sets up fakes, then state, then window, since the window's constructor takes the other two.
void TestFrmGen::init()
{
    m_fakes = std::make_unique<FakeRuntime>();
    // Has to come before the window is built: the constructor puts the user name into the title,
    // so a later change would not show there.
    m_fakes->userName.name = QStringLiteral("Иван");
    m_state = std::make_unique<ProgramState>();
    m_window = std::make_unique<FrmGen>(m_fakes->runtime(), *m_state);
}

// Runs in the reverse order of init(): the window works on the state and the fakes, and they have
// to outlive it.
void TestFrmGen::cleanup()
{
    m_window.reset();
    m_state.reset();
    m_fakes.reset();
}

// Waits until the window is really active. Before that QApplication::focusWidget() may be null,
// and the tests that read or move the focus depend on it.
void TestFrmGen::showAndActivate()
{
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Goes through the same widgets a user would. click() runs the connected code before it returns,
// so callers can check the results on the next line without an event loop.
void TestFrmGen::generateWith(const QString& lengthText)
{
    child<QLineEdit>("txtdlin")->setText(lengthText);
    child<QPushButton>("cmdGen")->click();
}

void TestFrmGen::caption_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("caption");

    QTest::newRow("latin") << QStringLiteral("alice")
                           << QStringLiteral("Генератор паролей для пользователя:   alice");
    QTest::newRow("cyrillic") << QStringLiteral("Иван")
                              << QStringLiteral("Генератор паролей для пользователя:   Иван");
    QTest::newRow("empty") << QString() << QStringLiteral("Генератор паролей для пользователя:   ");
}

// Builds a second window instead of using m_window, because the one from init() took its title
// from the name that was set at that time.
void TestFrmGen::caption()
{
    QFETCH(QString, userName);
    QFETCH(QString, caption);
    m_fakes->userName.name = userName;
    FrmGen window(m_fakes->runtime(), *m_state);
    QCOMPARE(window.windowTitle(), caption);
}

// Pins down what a user meets before touching anything. Other tests lean on these values: length
// 8, the alternating style ticked, and the focus on cmdGen.
void TestFrmGen::startState()
{
    showAndActivate();
    QCOMPARE(m_window->objectName(), QStringLiteral("frmGen"));
    QCOMPARE(child<QPlainTextEdit>("txtPass")->toPlainText(), QString());
    QCOMPARE(child<QLineEdit>("txtdlin")->text(), QStringLiteral("8"));
    QCOMPARE(checkValue(child<QCheckBox>("chkBlag")), 1);
    QCOMPARE(checkValue(child<QCheckBox>("chkRandomDlina")), 0);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>("cmdGen"));
    QVERIFY(child<QPushButton>("cmdGen")->isDefault());
    QVERIFY(child<QPlainTextEdit>("txtPass")->isReadOnly());
    QCOMPARE(m_state->heldPassword, QString());

    // Client area fixed in size and place; a title bar with the caption only.
    QCOMPARE(m_window->geometry(), QRect(290, 240, 438, 223));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(0, 128, 128));

    // Looks at direct children only, as the text box has inner widgets of its own, such as scroll
    // bars, that may rightly be hidden.
    for (QWidget* widget : m_window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(widget->isVisible() && widget->isEnabled(), qPrintable(widget->objectName()));
}

void TestFrmGen::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption"); // the caption, or the tool tip of a text box

    // The row name doubles as the object name that controls() looks up. Positions and sizes are
    // given in twips, 15 to a pixel, and stay multiples of 15 so that the division leaves no
    // remainder.
    auto row = [](const char* name, int left, int top, int width, int height, const QString& caption) {
        QTest::newRow(name) << QString::fromUtf8(name) << QRect(left, top, width, height) << caption;
    };
    row("cmdGen", 5160, 120, 1335, 495, QStringLiteral("Сгенерировать пароль"));
    row("cmdQuit", 5520, 2520, 855, 375, QStringLiteral("Выход"));
    row("txtdlin", 1560, 1560, 495, 285, QStringLiteral("Длина пароля:"));
    row("lblLong", 360, 1560, 1215, 255, QStringLiteral("Длина пароля:"));
    row("txtPass", 240, 120, 4815, 1215, QStringLiteral("Ваш пароль:"));
    row("chkRandomDlina", 120, 1920, 4575, 195,
        QStringLiteral("Случайное число символов    (Максимум-254 символа)"));
    row("lblMax", 2160, 1560, 2055, 255, QStringLiteral("(Максимум-254 символа)"));
    row("cmdPrint", 5520, 2040, 855, 375, QStringLiteral("Печать"));
    row("chkBlag", 120, 2400, 3255, 195, QStringLiteral("Благозвучность   (согласная-гласная)"));
    // A push button in spite of its prefix, so controls() compares its text in the button branch,
    // and other tests click it.
    row("lblClear", 5520, 1560, 855, 375, QStringLiteral("Очистить"));
    row("cmdSave", 5280, 840, 1095, 495, QStringLiteral("  Сохранить        пароль "));
    row("Комманда1", 360, 2760, 2175, 375, QStringLiteral("О программе и авторе"));
}

// Converts the row to pixels and compares exactly. For cmdGen, 5160, 120, 1335, 495 becomes x 344,
// y 8, width 89, height 33. The caption must also be the accessible name; a widget that is neither
// button nor label has to carry it as its tool tip.
void TestFrmGen::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);

    auto* widget = m_window->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(),
             QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
    QCOMPARE(widget->accessibleName(), caption);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), caption);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        QCOMPARE(label->text(), caption);
    else
        QCOMPARE(widget->toolTip(), caption);
}

// The focus starts on cmdGen, so the list begins with the control after it and ends with cmdGen
// itself: ten Tab presses make one full round, or nine when the length box is hidden.
void TestFrmGen::tabOrder_data()
{
    QTest::addColumn<bool>("lengthBoxHidden");
    QTest::addColumn<QStringList>("order");

    const QStringList all{QStringLiteral("cmdQuit"),   QStringLiteral("txtdlin"),
                          QStringLiteral("txtPass"),   QStringLiteral("chkRandomDlina"),
                          QStringLiteral("cmdPrint"),  QStringLiteral("chkBlag"),
                          QStringLiteral("lblClear"),  QStringLiteral("cmdSave"),
                          QStringLiteral("Комманда1"), QStringLiteral("cmdGen")};
    QStringList withoutLengthBox = all;
    withoutLengthBox.removeAll(QStringLiteral("txtdlin"));
    QTest::newRow("all shown") << false << all;
    QTest::newRow("length box hidden") << true << withoutLengthBox;
}

void TestFrmGen::tabOrder()
{
    QFETCH(bool, lengthBoxHidden);
    QFETCH(QStringList, order);

    showAndActivate();
    // Hides the box directly rather than through chkRandomDlina, so the test needs no wait for the
    // window to react.
    child<QLineEdit>("txtdlin")->setVisible(!lengthBoxHidden);
    QStringList visited;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // The key goes to whichever widget has the focus at that moment, so each press starts from
        // where the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, order);
}

// Leaves the initial length alone, which is why eight characters are expected. The key is sent to
// the length box and not to the button, and the shown and the held password must agree.
void TestFrmGen::enterInLengthBoxGenerates()
{
    showAndActivate();
    auto* length = child<QLineEdit>("txtdlin");
    length->setFocus();
    QTest::keyClick(length, Qt::Key_Return);
    QCOMPARE(child<QPlainTextEdit>("txtPass")->toPlainText().size(), 8);
    QCOMPARE(m_state->heldPassword, child<QPlainTextEdit>("txtPass")->toPlainText());
}

// Four kinds of widget, because each handles keys in its own way and a text box might swallow
// Escape before the window sees it.
void TestFrmGen::escapeQuits_data()
{
    QTest::addColumn<QString>("focused");
    QTest::newRow("button") << QStringLiteral("cmdGen");
    QTest::newRow("length box") << QStringLiteral("txtdlin");
    QTest::newRow("password box") << QStringLiteral("txtPass");
    QTest::newRow("check box") << QStringLiteral("chkBlag");
}

void TestFrmGen::escapeQuits()
{
    QFETCH(QString, focused);
    showAndActivate();
    auto* widget = m_window->findChild<QWidget*>(focused);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Escape);
    QCOMPARE(m_fakes->programEnd.ends, 1);
    QVERIFY(m_fakes->messages.shown.empty());
}

// The title bar has no close button, but a close request can still reach the window from
// elsewhere. It must end the program exactly once.
void TestFrmGen::closeRequestQuits()
{
    showAndActivate();
    m_window->close();
    QCOMPARE(m_fakes->programEnd.ends, 1);
}

void TestFrmGen::generate_data()
{
    QTest::addColumn<QString>("lengthText");
    QTest::addColumn<bool>("randomLength");
    QTest::addColumn<bool>("euphonious");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("messages");

    // Every draw is 0 here; a password "Rer" is shown before each row's Generate.
    const QStringList none;
    QTest::newRow("euphonious") << QStringLiteral("8") << false << true << QStringLiteral("Rererere") << none;
    QTest::newRow("mixed") << QStringLiteral("8") << false << false << QStringLiteral("QQQQQQQQ") << none;
    // Zero is not rejected: the box becomes empty and no message appears.
    QTest::newRow("length 0") << QStringLiteral("0") << false << true << QString() << none;
    QTest::newRow("empty asks, keeps the password")
        << QString() << false << true << QStringLiteral("Rer")
        << QStringList{QStringLiteral("Введите значение длины пароля")};
    QTest::newRow("rejected empties the box")
        << QStringLiteral("255") << false << true << QString()
        << QStringList{QStringLiteral("Длина пароля:  от 1 до 254 символов")};
    // The test sets the random length to 9 and the password gets one character more, hence ten.
    QTest::newRow("random length") << QString() << true << false << QString(10, u'Q') << none;
    // A ticked random length does not switch off the check of typed text: 300 is still refused,
    // and the earlier password is wiped. Only an empty box is let through.
    QTest::newRow("random length still rejects")
        << QStringLiteral("300") << true << false << QString()
        << QStringList{QStringLiteral("Длина пароля:  от 1 до 254 символов")};
}

// Starts from a known password, so a row can tell "left alone" (still "Rer") from "emptied". The
// widget and the held password are both compared, as they must never drift apart.
void TestFrmGen::generate()
{
    QFETCH(QString, lengthText);
    QFETCH(bool, randomLength);
    QFETCH(bool, euphonious);
    QFETCH(QString, expected);
    QFETCH(QStringList, messages);

    generateWith(QStringLiteral("3"));
    QCOMPARE(m_state->heldPassword, QStringLiteral("Rer"));
    // Counted after the first Generate and compared at the end, which shows that generating does
    // not reseed by itself.
    const int reseeds = m_fakes->random.reseeds;

    // The running window changes this number on its ticks. No event loop runs between here and the
    // click, so the 9 is still there when it is used.
    m_state->randomLength = 9;
    child<QCheckBox>("chkRandomDlina")->setChecked(randomLength);
    child<QCheckBox>("chkBlag")->setChecked(euphonious);
    generateWith(lengthText);

    QCOMPARE(child<QPlainTextEdit>("txtPass")->toPlainText(), expected);
    QCOMPARE(m_state->heldPassword, expected);
    QCOMPARE(m_fakes->messages.texts(), messages);
    // The request for a missing length is a plain message; a refused length is critical. Rows
    // without messages skip the loop, so the value has no effect there.
    const MessageStyle style =
        lengthText.isEmpty() && !randomLength ? MessageStyle::Plain : MessageStyle::Critical;
    for (const auto& message : m_fakes->messages.shown) {
        QCOMPARE(message.style, style);
        QCOMPARE(message.title, QStringLiteral("Tamberly"));
    }
    QCOMPARE(m_fakes->random.reseeds, reseeds);
}

// The count of refused lengths belongs to the window and survives successes and Clear. Refusals 1
// to 7 give one message each, the 8th adds the warning with the user name, and the 9th is back to
// one message.
void TestFrmGen::eighthRejectionNamesTheUser()
{
    const QString rejected = QStringLiteral("Длина пароля:  от 1 до 254 символов");
    const QString warning =
        QStringLiteral("Иван, Я все про тебя знаю. Перестань баловаться и введи нормальное число...");
    // Building the window already looked the name up for the title, so the test measures from here
    // instead of from zero.
    const int lookupsAtLoad = m_fakes->userName.calls;

    for (int i = 1; i <= 7; ++i) {
        generateWith(QStringLiteral("-1"));
        // Successful generations and Clear between rejections change nothing in the count.
        generateWith(QStringLiteral("4"));
        child<QPushButton>("lblClear")->click();
    }
    QCOMPARE(m_fakes->messages.texts(), QStringList(7, rejected));
    QCOMPARE(m_fakes->userName.calls, lookupsAtLoad);

    m_fakes->userName.name = QStringLiteral("Иван");
    // 1e400 is beyond the range of a double. It has to be refused like any other length that is
    // too large, and counted as well.
    generateWith(QStringLiteral("1e400"));
    // Skips the seven earlier messages; the eighth refusal adds two, so the ninth one below is
    // looked for from index 9.
    QCOMPARE(m_fakes->messages.texts().mid(7), (QStringList{rejected, warning}));
    QCOMPARE(m_fakes->messages.shown.back().style, MessageStyle::Plain);
    QCOMPARE(m_fakes->userName.calls, lookupsAtLoad + 1);

    generateWith(QStringLiteral("255"));
    QCOMPARE(m_fakes->messages.texts().mid(9), QStringList{rejected});
}

// Uses a length and a style that differ from the initial ones, since a Clear that reset them would
// otherwise go unnoticed.
void TestFrmGen::clearKeepsEverythingElse()
{
    child<QCheckBox>("chkBlag")->setChecked(false);
    generateWith(QStringLiteral("12"));
    QVERIFY(!m_state->heldPassword.isEmpty());
    child<QPushButton>("lblClear")->click();
    QCOMPARE(child<QPlainTextEdit>("txtPass")->toPlainText(), QString());
    QCOMPARE(m_state->heldPassword, QString());
    QCOMPARE(child<QLineEdit>("txtdlin")->text(), QStringLiteral("12"));
    QCOMPARE(checkValue(child<QCheckBox>("chkBlag")), 0);
    QVERIFY(m_fakes->messages.shown.empty());
}

// Four ways to reach an empty box. Save must treat them alike, whether a password was never made,
// was removed or came out empty.
void TestFrmGen::saveWithEmptyBoxAsks_data()
{
    QTest::addColumn<QString>("before"); // what is done before Save
    QTest::newRow("right after start") << QString();
    QTest::newRow("after clear") << QStringLiteral("clear");
    QTest::newRow("after rejected length") << QStringLiteral("reject");
    QTest::newRow("after length 0") << QStringLiteral("zero");
}

void TestFrmGen::saveWithEmptyBoxAsks()
{
    QFETCH(QString, before);
    if (before == QStringLiteral("clear")) {
        generateWith(QStringLiteral("5"));
        child<QPushButton>("lblClear")->click();
    } else if (before == QStringLiteral("reject")) {
        generateWith(QStringLiteral("5"));
        generateWith(QStringLiteral("999"));
    } else if (before == QStringLiteral("zero")) {
        generateWith(QStringLiteral("0"));
    }
    // The rejected length has left a message of its own, which would spoil the count of one below.
    m_fakes->messages.shown.clear();

    child<QPushButton>("cmdSave")->click();
    QCOMPARE(m_fakes->messages.shown.size(), std::size_t(1));
    const ShownMessage& message = m_fakes->messages.shown.front();
    QCOMPARE(message.text, QStringLiteral("Вы хотите сохранить пустой пароль??? Сначала сгенерируйте!"));
    QCOMPARE(message.style, MessageStyle::Question);
    QCOMPARE(message.title, QStringLiteral("Tamberly"));
}

// Nonzero draws give a password that differs from the all-zero one. Printing neither uses up nor
// changes it, so two clicks send it twice. After Clear an empty line is sent without a question,
// unlike Save.
void TestFrmGen::printSendsHeldPassword()
{
    m_fakes->random.draws = {0.3f, 0.7f, 0.1f};
    generateWith(QStringLiteral("6"));
    const QString shown = child<QPlainTextEdit>("txtPass")->toPlainText();
    QCOMPARE(shown.size(), 6);
    child<QPushButton>("cmdPrint")->click();
    child<QPushButton>("cmdPrint")->click();
    child<QPushButton>("lblClear")->click();
    child<QPushButton>("cmdPrint")->click();
    QCOMPARE(m_fakes->printer.lines, (QStringList{shown, shown, QString()}));
    QVERIFY(m_fakes->messages.shown.empty());
}

// The text from the printer is shown unchanged as a critical message, and the password stays so
// that the user can try again.
void TestFrmGen::printFailureIsReported()
{
    generateWith(QStringLiteral("6"));
    const QString held = m_state->heldPassword;
    m_fakes->printer.failure = QStringLiteral("Не удалось напечатать пароль: принтер не найден.");
    child<QPushButton>("cmdPrint")->click();
    QCOMPARE(m_fakes->messages.texts(), QStringList{m_fakes->printer.failure});
    QCOMPARE(m_fakes->messages.shown.front().style, MessageStyle::Critical);
    QCOMPARE(m_state->heldPassword, held);
    QCOMPARE(child<QPlainTextEdit>("txtPass")->toPlainText(), held);
}

void TestFrmGen::about()
{
    child<QPushButton>("Комманда1")->click();
    QCOMPARE(m_fakes->messages.shown.size(), std::size_t(1));
    const ShownMessage& message = m_fakes->messages.shown.front();
    // The contact and version macros are string literals, which the compiler joins with their
    // neighbours into one.
    QCOMPARE(
        message.text,
        QStringLiteral("За получением исходников вы можете \r\nобратиться по адресу " TAMBERLY_CONTACT_EMAIL
                       ".\r\nTamberly " TAMBERLY_VERSION));
    // Two line breaks make three parts; a break inside one of the macros would add another.
    QCOMPARE(message.text.split(QStringLiteral("\r\n")).size(), 3);
    QCOMPARE(message.style, MessageStyle::Information);
    QCOMPARE(message.title, QStringLiteral("About Tamberly"));
}

void TestFrmGen::randomLengthHidesTheLengthInput()
{
    showAndActivate();
    auto* length = child<QLineEdit>("txtdlin");
    const QList<QWidget*> input{length, child<QLabel>("lblMax"), child<QLabel>("lblLong")};
    length->setText(QStringLiteral("17"));

    child<QCheckBox>("chkRandomDlina")->setChecked(true);
    // The window reacts to the tick box on a later pass of the event loop, so the check has to
    // wait for it.
    for (QWidget* widget : input)
        QTRY_VERIFY(!widget->isVisible());
    QVERIFY(child<QCheckBox>("chkBlag")->isVisible());

    child<QCheckBox>("chkRandomDlina")->setChecked(false);
    for (QWidget* widget : input)
        QTRY_VERIFY(widget->isVisible());
    // The typed length is hidden, not cleared, and comes back as it was.
    QCOMPARE(length->text(), QStringLiteral("17"));
}

// The third state must neither show nor hide the length input. Both starting points are tried, as
// a grayed box treated as ticked or as unticked would pass one of them.
void TestFrmGen::grayedCheckBoxLeavesVisibilityAlone()
{
    showAndActivate();
    auto* random = child<QCheckBox>("chkRandomDlina");
    auto* length = child<QLineEdit>("txtdlin");
    for (bool hidden : {false, true}) {
        random->setCheckState(hidden ? Qt::Checked : Qt::Unchecked);
        QTRY_COMPARE(length->isVisible(), !hidden);
        random->setCheckState(Qt::PartiallyChecked);
        const int reseeds = m_fakes->random.reseeds;
        // Reseeds serve as a clock: six or more after the change mean the window has had several
        // chances to react, so an unchanged visibility is a real result and not an early look.
        QTRY_VERIFY(m_fakes->random.reseeds > reseeds + 5);
        QCOMPARE(length->isVisible(), !hidden);
        QCOMPARE(child<QLabel>("lblMax")->isVisible(), !hidden);
        QCOMPARE(child<QLabel>("lblLong")->isVisible(), !hidden);
    }
}

void TestFrmGen::generateUsesTheLatestTick()
{
    // Draws that give random lengths 200 and 37 in turn; with the mixed style one draw per character.
    m_fakes->random.draws = {200.2f / 253, 37.2f / 253};
    child<QCheckBox>("chkBlag")->setChecked(false);
    child<QCheckBox>("chkRandomDlina")->setChecked(true);
    // With no typed length and no message later on, the password length can only have come from
    // the random number.
    child<QLineEdit>("txtdlin")->clear();
    showAndActivate();
    QTRY_VERIFY(m_fakes->random.reseeds > 3);

    child<QPushButton>("cmdGen")->click();
    QVERIFY(m_fakes->messages.shown.empty());
    const int length = int(child<QPlainTextEdit>("txtPass")->toPlainText().size());
    // Nothing runs the event loop between the click and this line, so randomLength is still the
    // value the click used.
    QCOMPARE(length, m_state->randomLength + 1);
    // Which of the two draws came last depends on timing, so both 200 + 1 and 37 + 1 are accepted.
    QVERIFY(length == 201 || length == 38);
}

// Supplies main() with an application object. The class is declared in a .cpp file, so its
// generated meta-object code has to be included after it.
QTEST_MAIN(TestFrmGen)
#include "test_frm_gen.moc"
