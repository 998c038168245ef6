// Tests of the program's two Qt windows wired to the core together.

#include "fakes.h"
#include "main_window.h"
#include "password_edit.h"
#include "qt_main_window.h"
#include "qt_save_dialog.h"
#include "qt_text.h"
#include "view_helpers.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <chrono>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// Every save dialog window there is, shown or hidden.
QList<QtSaveDialog*> saveWindows()
{
    QList<QtSaveDialog*> found;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // The main window is a top-level widget too, and the cast keeps it out, so a list of one
        // means one save dialog, even if it is only hidden.
        if (auto* save = qobject_cast<QtSaveDialog*>(window))
            found << save;
    }
    return found;
}

// The real main window over the real presenter with fake services, its save dialogs made for real.
struct TwoWindows
{
    TwoWindows()
    {
        presenter.load();
        window.setEvents(presenter);
    }

    // Members are built in this order and destroyed in reverse. The presenter is made from the
    // four above it, so it must stay last: they exist before it is built and outlive it.
    QtFakeServices fakes;
    ProgramState state;
    QtSaveDialogs dialogs;
    QtMainWindow window;
    MainWindowPresenter presenter{window, fakes.services(), state, dialogs};
};

} // namespace

// The real Qt windows over the real presenters, with fake services: only that the pieces fit.
class TestTwoWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveOpensTheQtDialog_data();
    void saveOpensTheQtDialog();
    void okAfterClearWritesNothing();
    void copyLeavesTheClipboard_data();
    void copyLeavesTheClipboard();
};

// The sameWindow column decides both what object and what name a second Save must show: after
// Cancel the same dialog with "mail" still typed, after the close box a new one with "MyPassword".
void TestTwoWindows::saveOpensTheQtDialog_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::addColumn<bool>("sameWindow");

    QTest::newRow("Cancel keeps the window") << "cancel" << true;
    QTest::newRow("the close box discards it") << "close box" << false;
}

void TestTwoWindows::saveOpensTheQtDialog()
{
    QFETCH(QString, leaveBy);
    QFETCH(bool, sameWindow);

    TwoWindows program;
    QtMainWindow& window = program.window;
    QtFakeServices& fakes = program.fakes;
    QVERIFY(showActive(&window));

    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("cmdGen")), Qt::LeftButton);
    QCOMPARE(qt(child<PasswordEdit>(&window, QStringLiteral("txtPass"))->password()),
             QStringLiteral("Rererere"));
    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(saveWindows().size(), 1);
    // QPointer turns null when the dialog is deleted, which lets the checks below tell a deleted
    // window from a hidden one.
    QPointer<QtSaveDialog> first = saveWindows().front();
    QVERIFY(first->isVisible());
    QCOMPARE(first->parentWidget(), nullptr);
    QCOMPARE(child<QComboBox>(first, QStringLiteral("dskEd"))->currentText(), QStringLiteral("/home"));
    child<QLineEdit>(first, QStringLiteral("txtName"))->setText(QStringLiteral("mail"));

    if (leaveBy == QStringLiteral("cancel")) {
        QTest::mouseClick(child<QPushButton>(first, QStringLiteral("cmdCancel")), Qt::LeftButton);
    } else {
        // Sent to the window handle rather than the widget, the event takes the path of a close
        // asked for by the window system. sendEvent returns only once it has been handled.
        QCloseEvent request;
        QCoreApplication::sendEvent(first->windowHandle(), &request);
    }
    // The pointer is followed here, so after either way out the dialog must still exist, merely
    // hidden. In the close box row its deletion has to come later, but before the checks after the
    // second Save.
    QVERIFY(!first->isVisible());
    QVERIFY(window.isVisible());

    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("cmdSave")), Qt::LeftButton);
    // A closed dialog still waiting for its deletion would make this 2.
    QCOMPARE(saveWindows().size(), 1);
    QtSaveDialog* second = saveWindows().front();
    QVERIFY(second->isVisible());
    // In the close box row the first pointer is null by now, so a new dialog that happened to get
    // the old address cannot pass for the old one.
    QCOMPARE(first.data() == second, sameWindow);
    // A window discarded by its close box is gone, not left hidden.
    QCOMPARE(first.isNull(), !sameWindow);
    QCOMPARE(child<QLineEdit>(second, QStringLiteral("txtName"))->text(),
             sameWindow ? QStringLiteral("mail") : QStringLiteral("MyPassword"));
    QVERIFY(fakes.messages.shown.empty());
    QCOMPARE(fakes.programEnd.ends, 0);
}

// Save is pressed while there is a password and OK after it is gone, so the check for an empty
// password has to use what the box holds at OK, not what it held when the dialog opened.
void TestTwoWindows::okAfterClearWritesNothing()
{
    TwoWindows program;
    QtMainWindow& window = program.window;
    QtFakeServices& fakes = program.fakes;
    QVERIFY(showActive(&window));

    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("cmdGen")), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("cmdSave")), Qt::LeftButton);
    QCOMPARE(saveWindows().size(), 1);
    QtSaveDialog* dialog = saveWindows().front();
    // The dialog is modeless: the main window's Clear empties the box while it stays open.
    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("lblClear")), Qt::LeftButton);
    QVERIFY(child<PasswordEdit>(&window, QStringLiteral("txtPass"))->password().empty());

    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("cmdOK")), Qt::LeftButton);
    QVERIFY(fakes.files.written.empty());
    QCOMPARE(fakes.messages.shown.size(), std::size_t(1));
    QCOMPARE(QString::fromStdU16String(fakes.messages.shown[0].text),
             QStringLiteral("Вы хотите сохранить пустой пароль??? Сначала сгенерируйте!"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(fakes.programEnd.ends, 0);
}

// The second column is the text expected at the end. Only the program's own copy may be wiped:
// "mail text", put there after it, has to outlive the 30 seconds.
void TestTwoWindows::copyLeavesTheClipboard_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("left");

    QTest::newRow("30 seconds pass") << "wait" << QString();
    QTest::newRow("Esc") << "Esc" << QString();
    QTest::newRow("another copy, then 30 seconds") << "other"
                                                   << "mail text";
}

void TestTwoWindows::copyLeavesTheClipboard()
{
    using namespace std::chrono_literals;
    QFETCH(QString, then);
    QFETCH(QString, left);

    TwoWindows program;
    QtMainWindow& window = program.window;
    QtFakeServices& fakes = program.fakes;
    QVERIFY(showActive(&window));

    QTest::mouseClick(child<QPushButton>(&window, QStringLiteral("cmdGen")), Qt::LeftButton);
    auto* box = child<PasswordEdit>(&window, QStringLiteral("txtPass"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Plain text alone, beside the hint clipboard managers keep a secret out of their history by.
    QCOMPARE(clipboard->mimeData()->formats(),
             QStringList({QStringLiteral("text/plain"), QStringLiteral("x-kde-passwordManagerHint")}));
    QCOMPARE(clipboard->text(), QStringLiteral("Rererere"));
    QCOMPARE(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));

    if (then == QStringLiteral("Esc")) {
        QTest::keyClick(box, Qt::Key_Escape);
        // The end is only counted here, so the test runs on and can check that Esc emptied the
        // clipboard as well.
        QCOMPARE(fakes.programEnd.ends, 1);
    } else {
        if (then == QStringLiteral("other"))
            clipboard->setText(QStringLiteral("mail text"));
        fakes.clock.advance(29s);
        // The fake clock jumps at once, but a Qt timer must fire before the program looks at it.
        // These 20 ms of event loop let a clearing that comes too early show itself; without them
        // the next check could not catch it.
        QTest::qWait(20);
        QCOMPARE(clipboard->text(), then == QStringLiteral("other") ? left : QStringLiteral("Rererere"));
        // The timer ticks on and finds the time over.
        fakes.clock.advance(1s);
    }
    // 29 s and 1 s make exactly 30, which must already count as over. QTRY_COMPARE keeps the event
    // loop running and retries until the text matches or its timeout fails the test.
    QTRY_COMPARE(clipboard->text(), left);
    QVERIFY(fakes.messages.shown.empty());
}

QTEST_MAIN(TestTwoWindows)
#include "test_two_windows.moc"
