// Tests of the Qt save dialog.

#include "dialog_font.h"
#include "fakes.h"
#include "folder_list.h"
#include "qt_save_dialog.h"
#include "view_helpers.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// The application style for one test; the one before comes back after it.
class ApplicationStyle
{
public:
    // The old name is read in the initialiser, before the body replaces the style. A name is kept
    // rather than a pointer, because QApplication deletes the style object it replaces.
    explicit ApplicationStyle(const QString& name) : m_previous(QApplication::style()->name())
    {
        QApplication::setStyle(name);
    }
    // Runs as well when a failed QVERIFY or QCOMPARE returns early from the test, so later tests
    // do not inherit the style.
    ~ApplicationStyle() { QApplication::setStyle(m_previous); }

    // A copy would put the old style back when it dies, while the first object still counts on the
    // new one.
    ApplicationStyle(const ApplicationStyle&) = delete;
    ApplicationStyle& operator=(const ApplicationStyle&) = delete;

private:
    QString m_previous;
};

// Where the row of this entry starts its text: the first column that differs from the row's own
// background at its left edge.
int textStart(QAbstractItemView* list, const QModelIndex& index)
{
    // Cut to the viewport, so that only the part of the row on screen is grabbed. The caller
    // scrolls the row into view first.
    const QRect row = list->visualRect(index) & list->viewport()->rect();
    const QImage image = list->viewport()->grab(row).toImage();
    // One pixel at the left edge, halfway down, stands for the whole background, which requires
    // that the row draws nothing there.
    const QRgb background = image.pixel(0, image.height() / 2);
    // Goes column by column, so the first differing pixel found is also the leftmost one. The
    // result counts pixels of the image, which equal widget pixels at a device pixel ratio of 1.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background)
                return x;
        }
    }
    // A row with nothing drawn on it answers with its full width. Adding the width of a text to
    // that overruns the row, so the fit check in longDriveEntryShowsWhole cannot pass on a blank
    // row.
    return image.width();
}

// init selects index 1, which leaves a neighbour on either side for the tests that move up to 0
// and down to 2.
const QStringList Drives{QStringLiteral("/"), QStringLiteral("/home/u"), QStringLiteral("/media/usb [USB]")};

} // namespace

// init plays the presenter's part and fills a new dialog for every data row. The tests then act on
// the controls with keys and mouse, or on the dialog's own methods, and compare what m_events
// recorded. An action that code takes, or that concerns the view alone, must leave that record
// empty.
class TestQtSaveDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void windowFlags_data();
    void windowFlags();
    void windowSettings();
    void startValues();
    void tabOrder_data();
    void tabOrder();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();
    void driveList_data();
    void driveList();
    void longDriveEntryShowsWhole_data();
    void longDriveEntryShowsWhole();
    void folderList_data();
    void folderList();
    void lookAlikeFolders();
    void showFolder_data();
    void showFolder();
    void longFolderNameShowsWhole();
    void buttonsReachTheirEvents_data();
    void buttonsReachTheirEvents();
    void closeBox();
    void optionButtons_data();
    void optionButtons();
    void fileTypeKeys_data();
    void fileTypeKeys();
    void texts_data();
    void texts();

private:
    // Searches the present dialog each time. Widgets found in one data row die with that row's
    // dialog in cleanup.
    template <typename Widget> Widget* control(const QString& name) const
    {
        return child<Widget>(m_dialog.get(), name);
    }
    QListWidgetItem* folderRow(const QString& name) const;
    QStringList chosenOptions() const;

    // The dialog is built on a reference to this object, so it is declared first and thereby
    // destroyed last.
    std::unique_ptr<RecordingSaveDialogEvents> m_events;
    std::unique_ptr<QtSaveDialog> m_dialog;
};

void TestQtSaveDialog::initTestCase()
{
    // The font the program sets: the layout is made for its metrics.
    QApplication::setFont(dialogFont());
}

void TestQtSaveDialog::init()
{
    m_events = std::make_unique<RecordingSaveDialogEvents>();
    m_dialog = std::make_unique<QtSaveDialog>(*m_events);
    // As the presenter starts it: the drives, the working folder's drive, the working folder.
    std::vector<std::u16string> drives;
    for (const QString& drive : Drives)
        drives.push_back(drive.toStdU16String());
    // The drives come before the index, since index 1 can only be selected once the list has
    // entries. None of these three calls may reach m_events; startValues checks that.
    m_dialog->setDrives(drives);
    m_dialog->setDriveIndex(1);
    m_dialog->showFolder(listing(QStringLiteral("/home/u"),
                                 {QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/u")},
                                 {QStringLiteral("/home/u/Alpha"), QStringLiteral("/home/u/beta")}));
}

void TestQtSaveDialog::cleanup()
{
    // The dialog goes first, while the events object it was given still exists.
    m_dialog.reset();
    m_events.reset();
}

// Rows carry an indent of two blanks for each level, as in "    u" for /home/u, so the text is
// trimmed before the comparison. The first match wins, which suits listings whose names are all
// different.
QListWidgetItem* TestQtSaveDialog::folderRow(const QString& name) const
{
    auto* list = control<QListWidget>(QStringLiteral("dirEd"));
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().trimmed() == name)
            return list->item(i);
    }
    // qFatal ends the program, so callers never get a null row and need not check for one.
    qFatal("no folder %s", qPrintable(name));
}

// The names of the options that are checked.
QStringList TestQtSaveDialog::chosenOptions() const
{
    // A list and not a single name, so that no checked option, or two at once, shows up as a
    // mismatch against the one expected name.
    QStringList chosen;
    for (const QRadioButton* option : m_dialog->findChildren<QRadioButton*>()) {
        if (option->isChecked())
            chosen << option->objectName();
    }
    return chosen;
}

void TestQtSaveDialog::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text"); // the caption, or a text box's starting text
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<bool>("teal");

    // The control's name serves both as the label of the data row and as the object name that
    // controls() looks up.
    auto row = [](const char* name, const char* kind, QRect geometry, const QString& text,
                  const QString& accessibleName, bool teal) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(kind) << geometry << text
                            << accessibleName << teal;
    };
    const QString other = QStringLiteral("Другой формат: (введите имя файла и расширение)");
    const QString word = QStringLiteral("Документ Microsoft Word");
    const QString text = QStringLiteral("Текстовый документ (.txt)");
    // The place goes through the same pixels() helper as the window's size in windowSettings, so
    // both are given in one unit.
    row("dirEd", "folders", pixels(120, 120, 2175, 2115), {}, QStringLiteral("Папка"), false);
    row("stgOther", "option", pixels(2520, 1680, 2655, 555), other, other, true);
    row("stgDoc", "option", pixels(2520, 720, 2415, 255), word, word, true);
    row("stgTxt", "option", pixels(2520, 1200, 2415, 375), text, text, true);
    // The blank at the end of "Имя файла " belongs to the expected text here and in the label
    // below, and is compared like any other character.
    row("txtName", "line", pixels(1080, 2400, 3975, 375), QStringLiteral("MyPassword"),
        QStringLiteral("Имя файла "), false);
    row("lblName", "label", pixels(120, 2520, 900, 255), QStringLiteral("Имя файла "),
        QStringLiteral("Имя файла "), true);
    // Cyrillic О and К.
    row("cmdOK", "button", pixels(4200, 3120, 855, 375), QStringLiteral("\u041E\u041A"),
        QStringLiteral("\u041E\u041A"), false);
    row("cmdCancel", "button", pixels(3120, 3120, 975, 375), QStringLiteral("Отмена"),
        QStringLiteral("Отмена"), false);
    // The starting text and the accessible name differ: the box starts with "Для всего", while its
    // name is the caption of lblHave.
    row("txtHave", "line", pixels(1080, 3000, 1815, 375), QStringLiteral("Для всего"),
        QStringLiteral("Для чего пароль"), false);
    row("lblHave", "label", pixels(120, 3000, 855, 495), QStringLiteral("Для чего пароль"),
        QStringLiteral("Для чего пароль"), true);
    row("dskEd", "drives", pixels(2640, 120, 2175, 315), {}, QStringLiteral("Диск"), false);
}

void TestQtSaveDialog::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, accessibleName);
    QFETCH(bool, teal);

    // isVisible() is true only once the window itself is shown, so this has to come before the
    // checks.
    QVERIFY(showActive(m_dialog.get()));
    auto* widget = control<QWidget>(name);
    // A direct child of the dialog, so its geometry is measured from the window's own corner.
    QCOMPARE(widget->parentWidget(), m_dialog.get());
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->accessibleName(), accessibleName);
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    // Works in both directions: controls marked teal must have the window's colour behind them,
    // and the others must not.
    QCOMPARE(backColour(m_dialog.get(), widget) == TealBack, teal);

    // The kind selects the class to cast to and the checks that go with it. Whatever matches none
    // of the names is checked as the drive list, so a new kind needs a branch of its own.
    if (kind == QStringLiteral("option")) {
        auto* option = qobject_cast<QRadioButton*>(widget);
        QVERIFY(option);
        QCOMPARE(option->text(), text);
    } else if (kind == QStringLiteral("button")) {
        auto* button = qobject_cast<QPushButton*>(widget);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        // A default or auto-default button could be pressed by Enter from elsewhere in a dialog;
        // enterAndEscapeDoNothing expects that Enter does nothing.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    } else if (kind == QStringLiteral("label")) {
        auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // Plain text keeps Qt from reading a caption as rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    } else if (kind == QStringLiteral("line")) {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        QVERIFY(edit);
        QCOMPARE(edit->text(), text);
    } else if (kind == QStringLiteral("folders")) {
        QVERIFY(qobject_cast<FolderList*>(widget));
    } else {
        auto* drives = qobject_cast<QComboBox*>(widget);
        QVERIFY(drives);
        QVERIFY(!drives->isEditable());
    }
}

void TestQtSaveDialog::windowFlags_data()
{
    // Flags travel through the table as int and are turned back into Qt::WindowType for the test.
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("set");

    // With this hint Qt drops its default title bar set, so the buttons present are those asked
    // for by the flags below.
    QTest::newRow("own title bar buttons") << int(Qt::CustomizeWindowHint) << true;
    QTest::newRow("caption") << int(Qt::WindowTitleHint) << true;
    QTest::newRow("close box") << int(Qt::WindowCloseButtonHint) << true;
    QTest::newRow("no minimise button") << int(Qt::WindowMinimizeButtonHint) << false;
    QTest::newRow("no maximise button") << int(Qt::WindowMaximizeButtonHint) << false;
    QTest::newRow("no help button") << int(Qt::WindowContextHelpButtonHint) << false;
}

void TestQtSaveDialog::windowFlags()
{
    QFETCH(int, flag);
    QFETCH(bool, set);
    QVERIFY(showActive(m_dialog.get()));
    QCOMPARE(m_dialog->windowFlags().testFlag(Qt::WindowType(flag)), set);
}

void TestQtSaveDialog::windowSettings()
{
    QVERIFY(showActive(m_dialog.get()));
    QCOMPARE(m_dialog->objectName(), QStringLiteral("frmSave"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Сохранить пароль"));
    // Modeless and without an owner, so the main window stays usable.
    QVERIFY(m_dialog->isWindow());
    QCOMPARE(m_dialog->parentWidget(), nullptr);
    QCOMPARE(m_dialog->windowModality(), Qt::NonModal);
    // One size for all three checks: with the minimum equal to the maximum, the user cannot resize
    // the window.
    const QSize size = pixels(0, 0, 5280, 3570).size();
    QCOMPARE(m_dialog->size(), size);
    QCOMPARE(m_dialog->minimumSize(), size);
    QCOMPARE(m_dialog->maximumSize(), size);
    QCOMPARE(m_dialog->grab().toImage().pixelColor(1, 1), TealBack);
}

void TestQtSaveDialog::startValues()
{
    QVERIFY(showActive(m_dialog.get()));
    // The folder list has the focus from the start; tabOrder begins its walk there.
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(QStringLiteral("dirEd")));
    QVERIFY(m_dialog->isChosen(FileOption::Txt));
    QVERIFY(!m_dialog->isChosen(FileOption::Doc));
    QVERIFY(!m_dialog->isChosen(FileOption::Other));
    QCOMPARE(QString::fromStdU16String(m_dialog->nameText()), QStringLiteral("MyPassword"));
    QCOMPARE(QString::fromStdU16String(m_dialog->purposeText()), QStringLiteral("Для всего"));
    // Covers everything since the dialog was built, including the filling in init: values set by
    // code are not reported.
    QVERIFY(m_events->calls.empty());
}

void TestQtSaveDialog::tabOrder_data()
{
    QTest::addColumn<QString>("chosen"); // the option the user clicked first, if any
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("order");

    // The three options are one stop, entered at the chosen one.
    auto forward = [](const char* option) {
        // Seven stops, counted from the folder list, which itself comes last as the walk closes
        // the circle.
        return QStringList{QString::fromUtf8(option),   QStringLiteral("txtName"), QStringLiteral("cmdOK"),
                           QStringLiteral("cmdCancel"), QStringLiteral("txtHave"), QStringLiteral("dskEd"),
                           QStringLiteral("dirEd")};
    };
    // Turns the forward order round. Starting at rbegin() + 1 skips the closing dirEd, which
    // leaves dskEd, txtHave, cmdCancel, cmdOK, txtName and the option; dirEd is then added again
    // as the last stop.
    auto backward = [&](const char* option) {
        const QStringList ahead = forward(option);
        QStringList order(ahead.rbegin() + 1, ahead.rend());
        return order << QStringLiteral("dirEd");
    };
    QTest::newRow("Tab at the start") << QString() << int(Qt::Key_Tab) << forward("stgTxt");
    QTest::newRow("Shift+Tab at the start") << QString() << int(Qt::Key_Backtab) << backward("stgTxt");
    QTest::newRow("Tab after choosing Word") << "stgDoc" << int(Qt::Key_Tab) << forward("stgDoc");
    QTest::newRow("Shift+Tab after choosing other")
        << "stgOther" << int(Qt::Key_Backtab) << backward("stgOther");
}

void TestQtSaveDialog::tabOrder()
{
    QFETCH(QString, chosen);
    QFETCH(int, key);
    QFETCH(QStringList, order);

    QVERIFY(showActive(m_dialog.get()));
    auto* folders = control<QWidget>(QStringLiteral("dirEd"));
    QCOMPARE(QApplication::focusWidget(), folders);
    // The choice is made with a real click, 6 pixels from the left edge and halfway down, where
    // the indicator is. The click takes the focus along, so it is handed back to the folder list
    // for the walk to start at the same place in every row.
    if (!chosen.isEmpty()) {
        auto* option = control<QRadioButton>(chosen);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        folders->setFocus();
    }
    // The number of steps is the length of the expected list, seven, which brings the focus back
    // to where it began.
    QCOMPARE(focusWalk(Qt::Key(key), order.size()), order);
    // Passing through the group leaves the choice as it was.
    QCOMPARE(chosenOptions(), QStringList{chosen.isEmpty() ? QStringLiteral("stgTxt") : chosen});
    QVERIFY(m_events->calls.empty());
}

void TestQtSaveDialog::enterAndEscapeDoNothing_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");

    // Return and the keypad's Enter are two different key codes in Qt, hence a row for each.
    QTest::newRow("Enter in the name") << "txtName" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in the name") << "txtName" << int(Qt::Key_Enter);
    QTest::newRow("Enter in the purpose") << "txtHave" << int(Qt::Key_Return);
    QTest::newRow("Enter on OK") << "cmdOK" << int(Qt::Key_Return);
    QTest::newRow("Enter on Cancel") << "cmdCancel" << int(Qt::Key_Return);
    QTest::newRow("Enter on an option") << "stgDoc" << int(Qt::Key_Return);
    QTest::newRow("Enter on the drive list") << "dskEd" << int(Qt::Key_Return);
    QTest::newRow("Esc in the name") << "txtName" << int(Qt::Key_Escape);
    QTest::newRow("Esc in the purpose") << "txtHave" << int(Qt::Key_Escape);
    QTest::newRow("Esc on OK") << "cmdOK" << int(Qt::Key_Escape);
    QTest::newRow("Esc on Cancel") << "cmdCancel" << int(Qt::Key_Escape);
    // The folder list has a row for Esc but none for Enter, because Enter there opens a folder;
    // folderList covers that.
    QTest::newRow("Esc on the folder list") << "dirEd" << int(Qt::Key_Escape);
    QTest::newRow("Esc on the drive list") << "dskEd" << int(Qt::Key_Escape);
}

void TestQtSaveDialog::enterAndEscapeDoNothing()
{
    QFETCH(QString, focused);
    QFETCH(int, key);

    QVERIFY(showActive(m_dialog.get()));
    auto* widget = control<QWidget>(focused);
    widget->setFocus();
    // Makes sure the focus really arrived. Otherwise the key would prove nothing about the control
    // named in the row.
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key(key));
    QVERIFY(m_events->calls.empty());
    QVERIFY(m_dialog->isVisible());
    // Index 1 is the one init selected, so the key has not moved the drive list either.
    QCOMPARE(control<QComboBox>(QStringLiteral("dskEd"))->currentIndex(), 1);
}

void TestQtSaveDialog::driveList_data()
{
    // The "select" and "set drives" actions call the dialog's methods, as the presenter does, and
    // must not be reported. The key and pick actions are the user's and must be reported exactly
    // once, with the new index.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<int>("selected");

    const QStringList none;
    QTest::newRow("code selects another drive") << "select 2" << none << 2;
    QTest::newRow("code selects the same drive") << "select 1" << none << 1;
    // Setting the drives anew moves the selection from 1 back to the first entry.
    QTest::newRow("code sets the drives again") << "set drives" << none << 0;
    QTest::newRow("user moves down") << "key down" << QStringList{QStringLiteral("drivePicked 2")} << 2;
    QTest::newRow("user moves up") << "key up" << QStringList{QStringLiteral("drivePicked 0")} << 0;
    QTest::newRow("user picks from the open list")
        << "pick 0" << QStringList{QStringLiteral("drivePicked 0")} << 0;
}

void TestQtSaveDialog::driveList()
{
    QFETCH(QString, action);
    QFETCH(QStringList, reported);
    QFETCH(int, selected);

    QVERIFY(showActive(m_dialog.get()));
    auto* drives = control<QComboBox>(QStringLiteral("dskEd"));
    QStringList shown;
    for (int i = 0; i < drives->count(); ++i)
        shown << drives->itemText(i);
    QCOMPARE(shown, Drives);

    if (action == QStringLiteral("select 2")) {
        m_dialog->setDriveIndex(2);
    } else if (action == QStringLiteral("select 1")) {
        m_dialog->setDriveIndex(1);
    } else if (action == QStringLiteral("set drives")) {
        m_dialog->setDrives({u"/", u"/home/u"});
        // Two entries and not five: the new drives replace the three from init.
        QCOMPARE(drives->count(), 2);
    } else if (action.startsWith(QStringLiteral("key"))) {
        drives->setFocus();
        QTest::keyClick(drives, action.endsWith(QStringLiteral("down")) ? Qt::Key_Down : Qt::Key_Up);
    } else {
        // Reached by every action not named above. It picks row 0 whatever the number in the
        // action's text, so another "pick" row would need the number to be read.
        drives->showPopup();
        QAbstractItemView* popup = drives->view();
        // The popup may take a moment to appear, and the position of an entry means something only
        // once it is on screen.
        QTRY_VERIFY(popup->isVisible());
        const QRect entry = popup->visualRect(drives->model()->index(0, 0));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, entry.center());
    }
    QCOMPARE(callsOf(m_events->calls), reported);
    QCOMPARE(drives->currentIndex(), selected);
}

void TestQtSaveDialog::longDriveEntryShowsWhole_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("moreDrives");

    // Fusion opens the list as wide as the closed box needs; the Windows style no wider than the box.
    QTest::newRow("fusion") << QStringLiteral("fusion") << 0;
    QTest::newRow("windows") << QStringLiteral("windows") << 0;
    // Twelve short entries follow the long one, which makes 3 + 1 + 12 = 16. That is more than the
    // ten rows a combo box shows by default, so the list has to scroll, and a scroll bar takes its
    // width from the entries.
    QTest::newRow("windows, more drives than the list shows at once") << QStringLiteral("windows") << 12;
}

void TestQtSaveDialog::longDriveEntryShowsWhole()
{
    QFETCH(QString, style);
    QFETCH(int, moreDrives);

    // init has already built the dialog, so the style changes under existing widgets. The object
    // must stay named and alive to the end of the test, since its destructor brings the old style
    // back.
    const ApplicationStyle applied(style);
    // setStyle leaves the old style in place when it does not know the name, and the test would
    // then pass or fail under the wrong one.
    QCOMPARE(QApplication::style()->name(), style);
    // Fourteen characters, thirty-five wide letters and eleven more make the sixty checked below.
    const QString entry =
        QStringLiteral("/media/tester/") + QString(35, u'W') + QStringLiteral(" [BACKUP 2]");
    QCOMPARE(entry.size(), 60);
    QStringList texts = Drives;
    texts << entry;
    for (int i = 0; i < moreDrives; ++i)
        texts << QStringLiteral("/mnt/%1").arg(i);
    std::vector<std::u16string> drives;
    for (const QString& text : texts)
        drives.push_back(text.toStdU16String());
    m_dialog->setDrives(drives);
    // Needed again, because setDrives has put the selection back to the first entry.
    m_dialog->setDriveIndex(1);
    QVERIFY(showActive(m_dialog.get()));
    auto* box = control<QComboBox>(QStringLiteral("dskEd"));

    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    // The closed box keeps its place and size.
    QCOMPARE(box->geometry(), pixels(2640, 120, 2175, 315));
    const QModelIndex index = list->model()->index(int(texts.indexOf(entry)), 0);
    // textStart grabs only what is visible, so the entry, at index 3, is brought into view first.
    list->scrollTo(index);
    // The indent in front of the text counts too: a text that starts at 4 and is 500 wide needs a
    // viewport of at least 504.
    QVERIFY(textStart(list, index) + list->fontMetrics().horizontalAdvance(entry) <=
            list->viewport()->width());

    const QPoint centre = list->visualRect(index).center();
    // The tool tip event is sent directly, which spares the test the hover delay. It carries the
    // position both in the viewport, to find the entry, and on the screen, to place the tip.
    QHelpEvent hover(QEvent::ToolTip, centre, list->viewport()->mapToGlobal(centre));
    QApplication::sendEvent(list->viewport(), &hover);
    QTRY_COMPARE(QToolTip::text(), entry);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    QVERIFY(accessible);
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i)
        names << accessible->child(i)->text(QAccessible::Name);
    // Every entry is compared, including those scrolled out of view, and each must be heard with
    // its whole text.
    QCOMPARE(names, texts);
    box->hidePopup();
    // Opening the list, hovering and closing it again picks nothing, so nothing is reported.
    QVERIFY(m_events->calls.empty());
}

void TestQtSaveDialog::folderList_data()
{
    QTest::addColumn<QString>("action");
    // The bare name as folderRow compares it, without the row's indent.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("reported");

    const QStringList none;
    QTest::newRow("double-click a subfolder")
        << "double-click"
        << "Alpha" << QStringList{QStringLiteral("folderOpened /home/u/Alpha")};
    QTest::newRow("double-click a folder above")
        << "double-click"
        << "home" << QStringList{QStringLiteral("folderOpened /home")};
    QTest::newRow("double-click the root") << "double-click"
                                           << "/" << QStringList{QStringLiteral("folderOpened /")};
    QTest::newRow("Enter on a subfolder")
        << "Enter"
        << "beta" << QStringList{QStringLiteral("folderOpened /home/u/beta")};
    QTest::newRow("a click only highlights") << "click"
                                             << "beta" << none;
    // The current folder is already open, so neither a double-click nor Enter on it is reported,
    // unlike on the folders above it.
    QTest::newRow("double-click the current folder") << "double-click"
                                                     << "u" << none;
    QTest::newRow("Enter on the current folder") << "Enter"
                                                 << "u" << none;
}

void TestQtSaveDialog::folderList()
{
    QFETCH(QString, action);
    QFETCH(QString, folder);
    QFETCH(QStringList, reported);

    QVERIFY(showActive(m_dialog.get()));
    auto* list = control<QListWidget>(QStringLiteral("dirEd"));
    const QPoint centre = list->visualItemRect(folderRow(folder)).center();
    // The click comes first in all three actions. It makes the row current, which Return depends
    // on, and for "click" it is the whole action.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    if (action == QStringLiteral("double-click"))
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    else if (action == QStringLiteral("Enter"))
        QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(callsOf(m_events->calls), reported);
    // The view only reports; the list moves when the presenter shows the opened folder.
    QCOMPARE(control<FolderList>(QStringLiteral("dirEd"))->path(), std::string("/home/u"));
}

void TestQtSaveDialog::lookAlikeFolders()
{
    // Two names shown alike: a byte that is not UTF-8, and the character shown in its place.
    const std::string odd = "/home/u/chosen\xff";
    const std::string lookAlike = "/home/u/chosen\xef\xbf\xbd";
    // Filled in by hand, as each entry here needs a shown text and a path in bytes that do not
    // follow from each other.
    FolderListing shown;
    shown.path = "/home/u";
    shown.chain = {{u"/", "/"}, {u"home", "/home"}, {u"u", "/home/u"}};
    // The chain takes rows 0 to 2, so lookAlike lands in row 3 and odd in row 4.
    shown.children = {{u"chosen\uFFFD", lookAlike}, {u"chosen\uFFFD", odd}};
    m_dialog->showFolder(shown);
    QVERIFY(showActive(m_dialog.get()));
    auto* list = control<FolderList>(QStringLiteral("dirEd"));
    QCOMPARE(list->item(3)->text(), list->item(4)->text());
    // The lower row goes first. A list that found its folder by the shown text would report the
    // same path both times, and one that mixed up the rows would report them in the wrong order.
    for (const int row : {4, 3}) {
        const QPoint centre = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    // Latin-1 turns each byte into one character, so FF and EF BF BD stay distinguishable. Read as
    // UTF-8, both would end as the same replacement character and the comparison would show
    // nothing.
    QCOMPARE(callsOf(m_events->calls),
             (QStringList{QStringLiteral("folderOpened ") + QString::fromLatin1(odd),
                          QStringLiteral("folderOpened ") + QString::fromLatin1(lookAlike)}));
}

void TestQtSaveDialog::showFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QStringList>("rows");
    // The row of the folder being shown, which is the last of the chain: a chain of four folders
    // puts it at 3.
    QTest::addColumn<int>("current");

    QTest::newRow("the root") << "/" << QStringList{QStringLiteral("/")}
                              << QStringList{QStringLiteral("/etc"), QStringLiteral("/home")}
                              << QStringList{QStringLiteral("/"), QStringLiteral("  etc"),
                                             QStringLiteral("  home")}
                              << 0;
    // Each level adds two blanks, so "keys" at the fourth level has six and its subfolder "old"
    // has eight.
    QTest::newRow("two levels down") << "/media/usb/keys"
                                     << QStringList{QStringLiteral("/"), QStringLiteral("/media"),
                                                    QStringLiteral("/media/usb"),
                                                    QStringLiteral("/media/usb/keys")}
                                     << QStringList{QStringLiteral("/media/usb/keys/old")}
                                     << QStringList{QStringLiteral("/"), QStringLiteral("  media"),
                                                    QStringLiteral("    usb"), QStringLiteral("      keys"),
                                                    QStringLiteral("        old")}
                                     << 3;
    QTest::newRow("no subfolders") << "/home" << QStringList{QStringLiteral("/"), QStringLiteral("/home")}
                                   << QStringList{}
                                   << QStringList{QStringLiteral("/"), QStringLiteral("  home")} << 1;
}

void TestQtSaveDialog::showFolder()
{
    QFETCH(QString, path);
    QFETCH(QStringList, chain);
    QFETCH(QStringList, children);
    QFETCH(QStringList, rows);
    QFETCH(int, current);

    // Over the folder shown at the start, which it replaces.
    m_dialog->showFolder(listing(path, chain, children));
    auto* list = control<FolderList>(QStringLiteral("dirEd"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    QCOMPARE(shown, rows);
    QCOMPARE(list->currentRow(), current);
    QCOMPARE(QString::fromStdString(list->path()), path);
    // Moving the current row from code must not look like the user opening a folder.
    QVERIFY(m_events->calls.empty());
}

void TestQtSaveDialog::longFolderNameShowsWhole()
{
    const QString longName = QString(40, u'W') + QStringLiteral(" резервные копии");
    m_dialog->showFolder(listing(QStringLiteral("/home"), {QStringLiteral("/"), QStringLiteral("/home")},
                                 {QStringLiteral("/home/") + longName, QStringLiteral("/home/u")}));
    QVERIFY(showActive(m_dialog.get()));
    auto* list = control<FolderList>(QStringLiteral("dirEd"));
    // Row 2, after the two folders of the chain; "u" follows in row 3.
    QListWidgetItem* cut = list->item(2);
    QCOMPARE(cut->text().trimmed(), longName);
    // Guards the test itself: the tool tip is only called for when the row, indent included, is
    // wider than the list shows.
    QVERIFY(list->fontMetrics().horizontalAdvance(cut->text()) > list->viewport()->width());

    // Hovering the cut entry shows its whole name; an entry that fits has no tool tip.
    const QPoint centre = list->visualItemRect(cut).center();
    QHelpEvent hover(QEvent::ToolTip, centre, list->viewport()->mapToGlobal(centre));
    QApplication::sendEvent(list->viewport(), &hover);
    // The tip gives the bare name, without the blanks that indent the row.
    QTRY_COMPARE(QToolTip::text(), longName);
    QCOMPARE(list->item(3)->toolTip(), QString());

    // Assistive technology hears every whole name, without the indent.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    QVERIFY(accessible);
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i)
        names << accessible->child(i)->text(QAccessible::Name);
    QCOMPARE(names,
             (QStringList{QStringLiteral("/"), QStringLiteral("home"), longName, QStringLiteral("u")}));
}

void TestQtSaveDialog::buttonsReachTheirEvents_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("event");

    QTest::newRow("cmdOK") << "cmdOK"
                           << "ok";
    QTest::newRow("cmdCancel") << "cmdCancel"
                               << "cancel";
}

void TestQtSaveDialog::buttonsReachTheirEvents()
{
    QFETCH(QString, button);
    QFETCH(QString, event);

    QVERIFY(showActive(m_dialog.get()));
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
    QCOMPARE(callsOf(m_events->calls), QStringList{event});
    // Hiding or ending is the presenter's answer, not the view's.
    QVERIFY(m_dialog->isVisible());
}

void TestQtSaveDialog::closeBox()
{
    QVERIFY(showActive(m_dialog.get()));
    // A QPointer turns null when its object is deleted, so the check at the end can tell a deleted
    // dialog from a hidden one.
    QPointer<QtSaveDialog> dialog = m_dialog.get();
    // As the window system sends it when the user presses the close box.
    QCloseEvent request;
    // Goes to the native window's handle, from where Qt passes it to the widget. The handle exists
    // only after the window has been created, hence showActive before it.
    QCoreApplication::sendEvent(m_dialog->windowHandle(), &request);
    QCOMPARE(callsOf(m_events->calls), QStringList{QStringLiteral("closeBox")});
    QVERIFY(!m_dialog->isVisible());
    // The window outlives its own close event; the presenter discards it later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deletions put off with deleteLater have just been carried out. The dialog belongs to
    // m_dialog, so one that deleted itself on closing would be deleted a second time in cleanup.
    QVERIFY(!dialog.isNull());
}

void TestQtSaveDialog::optionButtons_data()
{
    QTest::addColumn<QString>("before");
    // Either "up" or "down", pressed on the option chosen before, or a verb and the name of the
    // option to click: "click" aims at the indicator, "corner" at the far end of the caption.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("Word document by its indicator") << "stgTxt"
                                                    << "click stgDoc"
                                                    << "stgDoc";
    QTest::newRow("other format by its indicator") << "stgTxt"
                                                   << "click stgOther"
                                                   << "stgOther";
    QTest::newRow("text document back") << "stgOther"
                                        << "click stgTxt"
                                        << "stgTxt";
    // The caption takes two lines; the whole box answers, not only the first line.
    QTest::newRow("other format by the end of its caption") << "stgDoc"
                                                            << "corner stgOther"
                                                            << "stgOther";
    // On screen Word stands above the text document, the other format below it.
    QTest::newRow("arrow up") << "stgTxt"
                              << "up"
                              << "stgDoc";
    QTest::newRow("arrow down") << "stgTxt"
                                << "down"
                                << "stgOther";
}

void TestQtSaveDialog::optionButtons()
{
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(QString, chosen);

    QVERIFY(showActive(m_dialog.get()));
    auto* start = control<QRadioButton>(before);
    // Set from code, so the starting choice does not depend on mouse handling.
    start->setChecked(true);
    if (action == QStringLiteral("up") || action == QStringLiteral("down")) {
        start->setFocus();
        QTest::keyClick(start, action == QStringLiteral("up") ? Qt::Key_Up : Qt::Key_Down);
        // An arrow key moves the focus along with the choice.
        QCOMPARE(QApplication::focusWidget(), control<QWidget>(chosen));
    } else {
        // section() takes what follows the first blank, so "corner stgOther" yields "stgOther".
        auto* option = control<QRadioButton>(action.section(u' ', 1));
        // The corner point lies 4 pixels left of and 2 above the bottom right pixel, just inside
        // the option's rectangle.
        const QPoint point = action.startsWith(QStringLiteral("corner"))
                                 ? option->rect().bottomRight() - QPoint(4, 2)
                                 : QPoint(6, option->height() / 2);
        QTest::mouseClick(option, Qt::LeftButton, {}, point);
    }

    const std::pair<QString, FileOption> options[] = {{QStringLiteral("stgOther"), FileOption::Other},
                                                      {QStringLiteral("stgDoc"), FileOption::Doc},
                                                      {QStringLiteral("stgTxt"), FileOption::Txt}};
    // All three options are asked, so a second one left checked is caught as well as a wrong one.
    for (const auto& [name, value] : options)
        QVERIFY2(m_dialog->isChosen(value) == (name == chosen), qPrintable(name));
    // The options announce nothing; the choice is read through isChosen when it is wanted.
    QVERIFY(m_events->calls.empty());
}

void TestQtSaveDialog::fileTypeKeys_data()
{
    QTest::addColumn<QString>("chosenBefore"); // chosen from code, as the dialog starts with .txt
    QTest::addColumn<QString>("focusedBefore");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focusedAfter");
    QTest::addColumn<QString>("chosenAfter");

    auto row = [](const char* name, const char* chosen, const char* focused, Qt::Key key,
                  const char* focusedAfter, const char* chosenAfter) {
        QTest::newRow(name) << QString::fromUtf8(chosen) << QString::fromUtf8(focused) << int(key)
                            << QString::fromUtf8(focusedAfter) << QString::fromUtf8(chosenAfter);
    };
    // Tab order: dirEd, the group (stgOther, stgDoc, stgTxt), txtName. On screen: stgDoc, stgTxt, stgOther.
    row("Tab enters at the chosen other", "stgOther", "dirEd", Qt::Key_Tab, "stgOther", "stgOther");
    row("Tab enters at the chosen .doc", "stgDoc", "dirEd", Qt::Key_Tab, "stgDoc", "stgDoc");
    row("Tab leaves from the first", "stgOther", "stgOther", Qt::Key_Tab, "txtName", "stgOther");
    row("Shift+Tab comes back to .doc", "stgDoc", "txtName", Qt::Key_Backtab, "stgDoc", "stgDoc");
    // The arrows follow the order on screen and not the tab order: from stgOther, the lowest, Down
    // goes round to stgDoc at the top.
    row("Down wraps to the top", "stgOther", "stgOther", Qt::Key_Down, "stgDoc", "stgDoc");
    row("Down from .doc", "stgDoc", "stgDoc", Qt::Key_Down, "stgTxt", "stgTxt");
    // Right and Left do the same as Down and Up, although the options stand above one another.
    row("Right as Down", "stgTxt", "stgTxt", Qt::Key_Right, "stgOther", "stgOther");
    row("Up wraps to the bottom", "stgDoc", "stgDoc", Qt::Key_Up, "stgOther", "stgOther");
    row("Left as Up", "stgOther", "stgOther", Qt::Key_Left, "stgTxt", "stgTxt");
    // Where nothing stands to that side on screen.
    row("Right as Down, round to the top", "stgOther", "stgOther", Qt::Key_Right, "stgDoc", "stgDoc");
    row("Left as Up, round to the bottom", "stgDoc", "stgDoc", Qt::Key_Left, "stgOther", "stgOther");
}

void TestQtSaveDialog::fileTypeKeys()
{
    QFETCH(QString, chosenBefore);
    QFETCH(QString, focusedBefore);
    QFETCH(int, key);
    QFETCH(QString, focusedAfter);
    QFETCH(QString, chosenAfter);

    QVERIFY(showActive(m_dialog.get()));
    // Chosen from code without moving the focus, which is set separately, since in some rows the
    // key is pressed on a control outside the group.
    control<QRadioButton>(chosenBefore)->setChecked(true);
    auto* focused = control<QWidget>(focusedBefore);
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);

    QTest::keyClick(focused, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget()->objectName(), focusedAfter);
    // Choice and focus are checked apart: Tab moves only the focus, while an arrow key moves both.
    QCOMPARE(chosenOptions(), QStringList{chosenAfter});
    QVERIFY(m_events->calls.empty());
}

void TestQtSaveDialog::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("purpose");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("own extension, Cyrillic purpose") << QStringLiteral("keys.lst") << QStringLiteral("почта");
    // Blanks at either end must come back untrimmed.
    QTest::newRow("blanks kept") << QStringLiteral(" my keys ") << QStringLiteral(" для всего ");
    // Past QLineEdit's default limit of 32767 characters.
    QTest::newRow("no length limit") << QString(40000, u'n') << QString(40000, u'p');
}

void TestQtSaveDialog::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, purpose);

    // The boxes are filled directly and the dialog is never shown, since nameText and purposeText
    // read the text without needing focus or a visible window.
    control<QLineEdit>(QStringLiteral("txtName"))->setText(name);
    control<QLineEdit>(QStringLiteral("txtHave"))->setText(purpose);
    // The name comes back just as typed: "keys.lst" gains no extension, although the .txt option
    // is chosen.
    QCOMPARE(QString::fromStdU16String(m_dialog->nameText()), name);
    QCOMPARE(QString::fromStdU16String(m_dialog->purposeText()), purpose);
}

QTEST_MAIN(TestQtSaveDialog)
#include "test_save_dialog_view.moc"
