// Tests of the Qt windows' text boxes: selecting, the keys, the context menus and what a screen reader
// reads of them.

#include "dialog_font.h"
#include "fakes.h"
#include "password_edit.h"
#include "qt_main_window.h"
#include "qt_save_dialog.h"
#include "qt_text.h"
#include "recorded_accessibility.h"
#include "toolkit_translation.h"
#include "view_helpers.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>
#include <QWindow>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// The menu the last request opened, or null when none opened.
QMenu* openedMenu()
{
    // Written by the lambda below on each try, so it holds the cast popup when the wait succeeds.
    QMenu* menu = nullptr;
    // qWaitFor() keeps processing events between tries, so a menu opened by a queued event is
    // still found. An active popup of another type casts to null and the wait goes on, for up to
    // two seconds.
    const bool opened = QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000);
    return opened ? menu : nullptr;
}

// The items of a menu as the user reads them, the separators left out.
QStringList itemsOf(const QMenu* menu)
{
    // Disabled items are listed too, and each text is kept raw: the "&" of an access key and the
    // tab before a shortcut stay in it.
    QStringList items;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            items << action->text();
    }
    return items;
}

// A password of the given length that the main window's box draws on several lines.
QString wrapping(qsizetype length)
{
    // The same length gives the same text, so a test may call this again to get the expected
    // value. An odd length is cut within a pair: 3 builds "ReRe" and returns "ReR". How many lines
    // it fills depends on the box's width and font, so the tests check the line count themselves.
    QString text;
    while (text.size() < length)
        text += QStringLiteral("Re");
    return text.left(length);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, pairing each test with the _data
// slot that supplies its rows. The windows are built anew for each row, so no text, selection or
// focus carries over from one row to the next.
class TestTextBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before each data row, not once for a whole test function.
    void init();
    // Runs after each row, also when a check failed halfway through it.
    void cleanup();

    void clicksSelectTheWholePassword_data();
    void clicksSelectTheWholePassword();
    void endAndHomeOnAWrappedLine_data();
    void endAndHomeOnAWrappedLine();
    void arrowsEndASelectionAtItsEdge_data();
    void arrowsEndASelectionAtItsEdge();
    void menuOpensAtTheCaret_data();
    void menuOpensAtTheCaret();
    void passwordMenuItems_data();
    void passwordMenuItems();
    void newPasswordMovesTheCaret_data();
    void newPasswordMovesTheCaret();
    void oneAttributeRunAndOneLine_data();
    void oneAttributeRunAndOneLine();
    // Last: it installs the translation for the whole process while it runs.
    void toolkitMenusInRussian_data();
    void toolkitMenusInRussian();

private:
    // Searches the main window first, then the save dialog, so tests can name a box without
    // knowing which window holds it.
    QWidget* box(const QString& name) const;
    // Shows the window the box is in, active, and gives the box the focus.
    bool focus(QWidget* box) const;

    // The windows are given references to the recorders, so each recorder is declared before its
    // window: members are destroyed in reverse order, and the recorder outlives the window.
    std::unique_ptr<RecordingMainWindowEvents> m_mainEvents;
    std::unique_ptr<QtMainWindow> m_window;
    std::unique_ptr<RecordingSaveDialogEvents> m_dialogEvents;
    std::unique_ptr<QtSaveDialog> m_dialog;
};

void TestTextBoxes::initTestCase()
{
    // The font the program sets: the layout is made for its metrics.
    QApplication::setFont(dialogFont());
}

void TestTextBoxes::init()
{
    m_mainEvents = std::make_unique<RecordingMainWindowEvents>();
    m_window = std::make_unique<QtMainWindow>();
    m_window->setEvents(*m_mainEvents);
    m_dialogEvents = std::make_unique<RecordingSaveDialogEvents>();
    m_dialog = std::make_unique<QtSaveDialog>(*m_dialogEvents);
}

void TestTextBoxes::cleanup()
{
    // A test can end with its menu still open. openedMenu() takes whatever popup is active, so one
    // left behind could pass for the next row's menu.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Each window goes before the recorder it was given, the reverse of init().
    m_dialog.reset();
    m_dialogEvents.reset();
    m_window.reset();
    m_mainEvents.reset();
}

QWidget* TestTextBoxes::box(const QString& name) const
{
    // With the same name in both windows, the main window's box would win.
    if (auto* found = m_window->findChild<QWidget*>(name))
        return found;
    return child<QWidget>(m_dialog.get(), name);
}

bool TestTextBoxes::focus(QWidget* box) const
{
    // The window has to be active first: in an inactive one setFocus() merely notes the box for
    // later and hasFocus() stays false.
    if (!showActive(box->window()))
        return false;
    box->setFocus();
    // Reports the outcome instead of assuming it, since a disabled box, for one, does not take the
    // focus. Callers wrap the call in QVERIFY and stop there.
    return box->hasFocus();
}

void TestTextBoxes::clicksSelectTheWholePassword_data()
{
    QTest::addColumn<int>("clicks");

    QTest::newRow("a double click") << 2;
    QTest::newRow("a triple click") << 3;
}

void TestTextBoxes::clicksSelectTheWholePassword()
{
    QFETCH(int, clicks);

    auto* password = static_cast<PasswordEdit*>(box(QStringLiteral("txtPass")));
    // A "-" splits a pronounceable password into words; the click is on the second of them.
    m_window->setPasswordText(u"Rere-rer");
    QVERIFY(focus(password));
    // Position 6 of "Rere-rer" lies between the "r" and the "e" of "rer". One pixel to the right
    // puts the click on the "e" itself, not on the boundary between two letters.
    const QPoint onSecondWord = password->cursorRect(6).center().toPoint() + QPoint(1, 0);
    QTest::mouseDClick(password, Qt::LeftButton, {}, onSecondWord);
    // A triple click arrives as a double click and one more press at the same point.
    if (clicks == 3)
        QTest::mouseClick(password, Qt::LeftButton, {}, onSecondWord);

    // Selecting by word would leave "rer" here. The window's own answer is checked as well as the
    // box's, as the two are asked separately.
    QCOMPARE(qt(password->selectedPassword()), QStringLiteral("Rere-rer"));
    QCOMPARE(qt(m_window->selectedPasswordText()), QStringLiteral("Rere-rer"));
}

void TestTextBoxes::endAndHomeOnAWrappedLine_data()
{
    QTest::addColumn<int>("line");         // the drawn line the caret starts on, two characters in
    QTest::addColumn<QStringList>("keys"); // pressed in turn
    QTest::addColumn<bool>(
        "atLineEnd"); // where the caret ends: after the line's last character or at its start
    // What is selected, from and to places within the line; -1 stands for its end.
    QTest::addColumn<QPoint>("selected");

    // A default QPoint is (0, 0): the selection runs from the line's start to the line's start,
    // which means nothing selected.
    QTest::newRow("End on the first line") << 0 << QStringList{"End"} << true << QPoint();
    // The end of this line and the start of the next are the same text position. Home has to go
    // back to the start of the line the caret is drawn on, not stay put as if it were already at
    // the next line's start.
    QTest::newRow("End then Home on the first line") << 0 << QStringList{"End", "Home"} << false << QPoint();
    QTest::newRow("End then Home on the second line") << 1 << QStringList{"End", "Home"} << false << QPoint();
    // The second End must not treat the caret as being on the third line and run to that line's
    // end.
    QTest::newRow("End twice stays at the line's end") << 1 << QStringList{"End", "End"} << true << QPoint();
    // The caret starts two characters in, so the selection goes from place 2 to the line's end.
    QTest::newRow("Shift+End selects the rest of the line")
        << 0 << QStringList{"Shift+End"} << true << QPoint(2, -1);
    QTest::newRow("End then Shift+Home selects the line")
        << 1 << QStringList{"End", "Shift+Home"} << false << QPoint(0, -1);
}

void TestTextBoxes::endAndHomeOnAWrappedLine()
{
    QFETCH(int, line);
    QFETCH(QStringList, keys);
    QFETCH(bool, atLineEnd);
    QFETCH(QPoint, selected);

    auto* password = static_cast<PasswordEdit*>(box(QStringLiteral("txtPass")));
    m_window->setPasswordText(wrapping(150).toStdU16String());
    QVERIFY(focus(password));
    // More than two lines, so that both tested lines, 0 and 1, have another line after them and
    // their ends are wrapping points, not the end of the text.
    QVERIFY(password->layout().lineCount() > 2);
    // A QTextLine is a handle into the layout, not a copy, so the text must not be changed while
    // it is in use. The keys pressed below move just the caret and the selection.
    const QTextLine drawn = password->layout().lineAt(line);
    const int start = drawn.textStart();
    const int end = drawn.textStart() + drawn.textLength();
    // Equal anchor and position place the caret without selecting anything.
    password->setSelection(start + 2, start + 2);
    for (const QString& key : keys) {
        const bool shift = key.startsWith(QStringLiteral("Shift+"));
        // A name that does not end in "End" is pressed as Home, so a row with another key needs a
        // change here.
        QTest::keyClick(password, key.endsWith(QStringLiteral("End")) ? Qt::Key_End : Qt::Key_Home,
                        shift ? Qt::ShiftModifier : Qt::NoModifier);
    }

    // The position alone cannot tell the two lines apart, since the end of one is also the start
    // of the next. The geometry checked below settles it.
    QCOMPARE(password->cursorPosition(), atLineEnd ? end : start);
    // The caret is drawn on the line it went to the end or the start of, not on the next one.
    const QRectF caret = password->caretRect();
    // The line's coordinates are relative to the layout, the caret's to the box; the text area's
    // corner converts one to the other.
    const QPointF origin = password->textArea().topLeft();
    QCOMPARE(caret.top(), origin.y() + drawn.y());
    QCOMPARE(caret.left(), origin.x() + drawn.cursorToX(atLineEnd ? end : start));
    // For QPoint(2, -1) on a line covering 0 to 40 this gives 2 and 40, so 38 characters are
    // expected. For QPoint(0, 0) both are the line's start and the expected text is empty.
    const int from = start + selected.x();
    const int to = selected.y() < 0 ? end : start + selected.y();
    QCOMPARE(qt(password->selectedPassword()), wrapping(150).mid(from, to - from));
}

void TestTextBoxes::arrowsEndASelectionAtItsEdge_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("selected");

    // A plain arrow drops the selection and goes to its edge on that side. Here Left gives 2, not
    // 5, which would be one step back from the caret at 6.
    QTest::newRow("Left, selected forwards") << 2 << 6 << int(Qt::Key_Left) << false << 2 << "";
    QTest::newRow("Right, selected forwards") << 2 << 6 << int(Qt::Key_Right) << false << 6 << "";
    // The caret is already at 2, the left edge, so Left must leave it there and not step to 1.
    QTest::newRow("Left, selected backwards") << 6 << 2 << int(Qt::Key_Left) << false << 2 << "";
    QTest::newRow("Right, selected backwards") << 6 << 2 << int(Qt::Key_Right) << false << 6 << "";
    // Positions 2 to 6 of "Rere-rer" hold "re-r". The anchor stays at 2 and the caret steps to 5,
    // which leaves "re-".
    QTest::newRow("Shift+Left shrinks a forward selection")
        << 2 << 6 << int(Qt::Key_Left) << true << 5 << "re-";
    QTest::newRow("Left without a selection moves one character")
        << 4 << 4 << int(Qt::Key_Left) << false << 3 << "";
}

void TestTextBoxes::arrowsEndASelectionAtItsEdge()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(int, caret);
    QFETCH(QString, selected);

    auto* password = static_cast<PasswordEdit*>(box(QStringLiteral("txtPass")));
    m_window->setPasswordText(u"Rere-rer");
    QVERIFY(focus(password));
    // The anchor comes first and the caret second, so 6 and 2 make a backward selection with the
    // caret at its left edge.
    password->setSelection(anchor, position);
    QTest::keyClick(password, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);

    QCOMPARE(password->cursorPosition(), caret);
    QCOMPARE(qt(password->selectedPassword()), selected);
    // Moving about must leave the password itself as it was.
    QCOMPARE(qt(m_window->passwordText()), QStringLiteral("Rere-rer"));
}

void TestTextBoxes::menuOpensAtTheCaret_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("menuKey"); // the Menu key, as the window system reports it; else Shift+F10

    // Four boxes by two ways of asking make eight rows. The first is a PasswordEdit, the others
    // are line edits.
    for (const char* name : {"txtPass", "txtdlin", "txtName", "txtHave"}) {
        QTest::addRow("%s, the Menu key", name) << QString::fromLatin1(name) << true;
        QTest::addRow("%s, Shift+F10", name) << QString::fromLatin1(name) << false;
    }
}

void TestTextBoxes::menuOpensAtTheCaret()
{
    QFETCH(QString, name);
    QFETCH(bool, menuKey);

    QWidget* target = box(name);
    QVERIFY(focus(target));
    // In the box's own coordinates, whichever branch fills it in.
    QPoint caret;
    if (auto* password = qobject_cast<PasswordEdit*>(target)) {
        m_window->setPasswordText(u"Rererere");
        password->setSelection(3, 3);
        caret = password->cursorRect(3).center().toPoint();
    } else {
        auto* line = static_cast<QLineEdit*>(target);
        line->setText(QStringLiteral("12345678"));
        line->setCursorPosition(3);
        // QLineEdit keeps its cursorRect() protected; the input method query gives the caret's
        // rectangle publicly.
        caret = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    }
    if (menuKey) {
        QWindow* window = target->window()->windowHandle();
        // The false says that the request did not come from the mouse. The position passed is the
        // window's corner, far from the caret, so a menu opened at the event's own position fails
        // the test.
        QWindowSystemInterface::handleContextMenuEvent(window, false, QPoint(), window->mapToGlobal(QPoint()),
                                                       Qt::NoModifier);
        // The event may be waiting in the window system's queue; this delivers it now.
        QWindowSystemInterface::flushWindowSystemEvents();
    } else {
        QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    }

    QMenu* menu = openedMenu();
    QVERIFY2(menu != nullptr, "no menu opened");
    // A menu is a window of its own, so its position is in screen coordinates and the caret has to
    // be converted to match.
    const QPoint expected = target->mapToGlobal(caret);
    // The distances across and down are added: one pixel off both ways passes, two across and one
    // down does not.
    QVERIFY2((menu->pos() - expected).manhattanLength() <= 2,
             qPrintable(QStringLiteral("the menu opened at %1,%2, the caret is at %3,%4")
                            .arg(menu->pos().x())
                            .arg(menu->pos().y())
                            .arg(expected.x())
                            .arg(expected.y())));
}

void TestTextBoxes::passwordMenuItems_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<bool>("copyEnabled");
    QTest::addColumn<bool>("selectAllEnabled");

    // Copy needs a selection, Select all needs some text. With everything selected already, Select
    // all still stays enabled.
    QTest::newRow("empty box") << QString() << false << false << false;
    QTest::newRow("nothing selected") << QStringLiteral("Rererere") << false << false << true;
    QTest::newRow("all selected") << QStringLiteral("Rererere") << true << true << true;
}

void TestTextBoxes::passwordMenuItems()
{
    QFETCH(QString, password);
    QFETCH(bool, selectAll);
    QFETCH(bool, copyEnabled);
    QFETCH(bool, selectAllEnabled);

    auto* passwordBox = static_cast<PasswordEdit*>(box(QStringLiteral("txtPass")));
    m_window->setPasswordText(password.toStdU16String());
    QVERIFY(focus(passwordBox));
    // Selected by the keyboard, so the row also relies on the box handling Ctrl+A.
    if (selectAll)
        QTest::keyClick(passwordBox, Qt::Key_A, Qt::ControlModifier);
    const QPoint inside = passwordBox->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, inside, passwordBox->mapToGlobal(inside));
    // sendEvent() returns once the box has handled the request, so the menu has to be shown
    // without blocking, as exec() would, for the lines below to run.
    QCoreApplication::sendEvent(passwordBox, &request);

    QMenu* menu = openedMenu();
    QVERIFY(menu != nullptr);
    // Russian without the toolkit's translation, and with no access keys.
    QCOMPARE(itemsOf(menu),
             (QStringList{QStringLiteral("Копировать\tCtrl+C"), QStringLiteral("Выделить всё\tCtrl+A")}));
    // The actions are looked up by object name among the menu's children, so the names are part of
    // what the test fixes, apart from the visible texts.
    QCOMPARE(menu->findChild<QAction*>(QStringLiteral("edit-copy"))->isEnabled(), copyEnabled);
    QCOMPARE(menu->findChild<QAction*>(QStringLiteral("select-all"))->isEnabled(), selectAllEnabled);
}

void TestTextBoxes::newPasswordMovesTheCaret_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("next"); // the box's next text

    QTest::newRow("a new password after a caret in the middle") << 3 << 3 << "Mimimi";
    QTest::newRow("a new password after a backward selection") << 8 << 2 << "Mimimi";
    // The reader may have moved its own idea of the caret since; it learns of the new text's caret.
    QTest::newRow("a new password with the caret where the new one ends") << 6 << 6 << "Mimimi";
    QTest::newRow("Clear after a selection") << 2 << 5 << "";
}

void TestTextBoxes::newPasswordMovesTheCaret()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, next);

    auto* password = static_cast<PasswordEdit*>(box(QStringLiteral("txtPass")));
    QVERIFY(focus(password));
    // Set before the recording starts, as is the selection, so that the expected list holds just
    // the two moves made inside the block.
    m_window->setPasswordText(u"Rererere");
    password->setSelection(anchor, position);
    {
        const RecordedAccessibility recorded;
        m_window->setPasswordText(next.toStdU16String());
        // Home then takes the caret, and the reader's voice, to the first character.
        QTest::keyClick(password, Qt::Key_Home);
    }

    // After the new text, with nothing selected; then at the start.
    const int end = int(next.size());
    // For each move the selection event comes first, empty and at the caret, then the caret event.
    // "Mimimi" gives 6 and then 0. After Clear both moves give 0: Home is expected to be announced
    // even though the caret is already there.
    const QList<CursorEvent> told{{QAccessible::TextSelectionChanged, end, end, end},
                                  {QAccessible::TextCaretMoved, end},
                                  {QAccessible::TextSelectionChanged, 0, 0, 0},
                                  {QAccessible::TextCaretMoved, 0}};
    QCOMPARE(recordedCursorEvents(), told);
    QCOMPARE(password->cursorPosition(), 0);
}

void TestTextBoxes::oneAttributeRunAndOneLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset"); // -1: the first character of the box's second drawn line

    QTest::newRow("password box, one character") << "txtPass"
                                                 << "R" << 0;
    QTest::newRow("password box, first character") << "txtPass"
                                                   << "Rererere" << 0;
    QTest::newRow("password box, last character") << "txtPass"
                                                  << "Rererere" << 7;
    // Offset 8 is past the last of the eight characters, where the caret stands after typing. The
    // reader must still get the whole text there, not an empty run or line.
    QTest::newRow("password box, after the last character") << "txtPass"
                                                            << "Rererere" << 8;
    QTest::newRow("password box, at a drawn line's start") << "txtPass" << wrapping(254) << -1;
    QTest::newRow("length box, last character") << "txtdlin"
                                                << "254" << 2;
    QTest::newRow("name box, last character") << "txtName"
                                              << "MyPassword" << 9;
    QTest::newRow("purpose box, first character") << "txtHave"
                                                  << "Для всего" << 0;
}

void TestTextBoxes::oneAttributeRunAndOneLine()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, offset);

    QWidget* target = box(name);
    if (auto* password = qobject_cast<PasswordEdit*>(target)) {
        m_window->setPasswordText(text.toStdU16String());
        // Where the second line starts is known only once the box has laid out the text, so the
        // row carries -1 and the real offset is put in here.
        if (offset < 0) {
            QVERIFY(password->layout().lineCount() > 1);
            offset = password->layout().lineAt(1).textStart();
        }
    } else {
        static_cast<QLineEdit*>(target)->setText(text);
    }
    // Qt keeps and frees this interface, so the test does not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(target);
    QVERIFY(accessible);
    QAccessibleTextInterface* reader = accessible->textInterface();
    QVERIFY(reader);
    const int size = int(text.size());

    // A reader that reads a line run by run gets the whole text in one run.
    int start = -1;
    // Starting from -1, which no right answer contains, makes a call that leaves the bounds unset
    // fail.
    int end = -1;
    reader->attributes(offset, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, size);
    // However the box draws it, the text is one line: read whole on focus, Up, Down and where-am-I.
    QVERIFY(!reader->text(0, size).contains(u'\n'));
    // Reset, or the right values from the call before would hide a textAtOffset() that sets
    // nothing.
    start = end = -1;
    QCOMPARE(reader->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), text);
    QCOMPARE(start, 0);
    QCOMPARE(end, size);
}

void TestTextBoxes::toolkitMenusInRussian_data()
{
    QTest::addColumn<QString>("name");

    // The password box has no row: its menu has its own Russian texts and is checked without the
    // translation in passwordMenuItems().
    QTest::newRow("length box") << "txtdlin";
    QTest::newRow("name box") << "txtName";
    QTest::newRow("purpose box") << "txtHave";
}

void TestTextBoxes::toolkitMenusInRussian()
{
    QFETCH(QString, name);

    // Installed before the menu is made, because QLineEdit looks its item texts up while building
    // the menu.
    QTranslator* translation = installToolkitTranslation(*QCoreApplication::instance());
    QVERIFY2(translation != nullptr, "the system's Russian translation of Qt did not load");
    auto* line = static_cast<QLineEdit*>(box(name));
    line->selectAll();
    // The caller owns the menu that createStandardContextMenu() returns. It is never shown, so the
    // box needs no focus and there is no popup to wait for.
    const std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
    QStringList items;
    // Cuts off the shortcut after the tab and keeps the access key: "&Копировать" and a tab with
    // "Ctrl+C" becomes "&Копировать".
    for (const QString& item : itemsOf(menu.get()))
        items << item.section(u'\t', 0, 0);
    // Taken out before the comparison, since a failing QCOMPARE returns at once and would leave
    // the translation installed. The texts are already copied into the list.
    QCoreApplication::removeTranslator(translation);
    delete translation;

    // The words of the password box's menu too, where they are the same commands.
    QCOMPARE(items, (QStringList{QStringLiteral("&Отменить действие"), QStringLiteral("&Повторить действие"),
                                 QStringLiteral("&Вырезать"), QStringLiteral("&Копировать"),
                                 QStringLiteral("В&ставить"), QStringLiteral("Удалить"),
                                 QStringLiteral("Выделить всё")}));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestTextBoxes)
#include "test_text_boxes.moc"
