/*
 * Tests the save dialog by opening it from the main window, as a user would, and checks the folder
 * and drive it stands on, the file it writes and the messages it gives. init() builds a folder
 * tree in a temporary directory, lists its folders as drives, makes one of them the working folder
 * and generates a password; cleanup() undoes this. The working folder decides how the dialog
 * opens, so a test that needs another one must change it before the first Save. Drive lookup and
 * the folder list are also tested on their own.
 */
#include "fakes.h"
#include "files.h"
#include "folder_list.h"
#include "frm_gen.h"
#include "frm_save.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tamberly;
using namespace tamberly::testing;

// Drives made of temporary folders: 0 "sys", 1 "home" (the second entry), 2 a CD-ROM, 3 one whose
// root does not exist.
class TestFrmSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void driveOfAFolder_data();
    void driveOfAFolder();
    void layout();
    void folderList();
    void firstSaveOnTheSecondDriveRunsNoDriveChange();
    void firstSaveOnAnotherDriveMovesToTheSecond();
    void cancelKeepsEverything();
    void closeBoxDiscards();
    void saveTwiceGivesOneDialog();
    void cdRomWarnsAndStays();
    void unreadableDriveRecovers();
    void unreadableSecondDriveTooWarnsTwice();
    void enterAndEscapeDoNothing();
    void okWritesTheFile_data();
    void okWritesTheFile();
    void okFailureKeepsTheDialog_data();
    void okFailureKeepsTheDialog();

private:
    // Returns a cleaned absolute path without a trailing slash, the form in which
    // FolderList::path() reports folders, so the two compare as plain strings.
    QString folder(const QString& relative) const { return QDir::cleanPath(m_root.filePath(relative)); }
    FrmSave* openDialog();
    FrmSave* dialog() const;
    // Looks the dialog up anew on every call, so it keeps working after the dialog was closed and
    // another one opened. Aborts the run if either the dialog or the control is missing.
    template <typename T> T* child(const char* name) const
    {
        FrmSave* window = dialog();
        auto* widget = window ? window->findChild<T*>(QString::fromUtf8(name)) : nullptr;
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Works like a user's choice only if the index really changes: a combo box sends no change
    // signal when it is set to the entry it already shows.
    void pickDrive(int index) { child<QComboBox>("dskEd")->setCurrentIndex(index); }

    QTemporaryDir m_root;
    // The working folder belongs to the whole process, so the old one is kept here for cleanup()
    // to put back.
    QString m_previousCurrent;
    std::unique_ptr<FakeRuntime> m_fakes;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<FrmGen> m_main;
};

// Gives each row its own tree, fakes and main window. The working folder must be set before the
// dialog is first opened, because that is when the dialog takes it over.
void TestFrmSave::init()
{
    QVERIFY(m_root.isValid());
    // mkpath also creates the parents. "gone" is left out on purpose, as it serves as the drive
    // that cannot be read, and ".hidden" is there to be missing from the folder list.
    for (const char* path : {"sys/etc", "home/work", "home/beta", "home/Alpha", "home/.hidden", "cd/disc"})
        QVERIFY(QDir(m_root.path()).mkpath(QString::fromUtf8(path)));
    m_previousCurrent = QDir::currentPath();
    QDir::setCurrent(folder(QStringLiteral("home/work")));

    m_fakes = std::make_unique<FakeRuntime>();
    // The positions matter, since tests pick drives by index, and index 1 is the one the dialog
    // falls back to.
    m_fakes->drives.list = {{QStringLiteral("sys"), folder(QStringLiteral("sys"))},
                            {QStringLiteral("home"), folder(QStringLiteral("home"))},
                            {QStringLiteral("cd [DISC]"), folder(QStringLiteral("cd"))},
                            {QStringLiteral("gone"), folder(QStringLiteral("gone"))}};
    m_fakes->drives.cdRomRoots = {folder(QStringLiteral("cd"))};
    m_state = std::make_unique<ProgramState>();
    m_main = std::make_unique<FrmGen>(m_fakes->runtime(), *m_state);
    m_main->show();
    // Save on an empty box only shows a question, so a password has to exist before the dialog can
    // be opened.
    m_main->findChild<QPushButton*>(QStringLiteral("cmdGen"))->click();
}

void TestFrmSave::cleanup()
{
    m_main.reset();
    m_state.reset();
    m_fakes.reset();
    // Leaves the tree before it is removed; otherwise the process would stand in a folder that no
    // longer exists.
    QDir::setCurrent(m_previousCurrent);
    QVERIFY(m_root.remove());
    // Assigning a new object creates another temporary directory for the next row, as remove()
    // does not make the old one usable again.
    m_root = {};
    // Objects given to deleteLater() go away only when this event is delivered. Forcing it here
    // keeps an old dialog from turning up in the next row's search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Searches the application's top-level widgets, which include hidden ones, so a dialog put away by
// Cancel is still found. Returns null if there is none and aborts on a second one, since tests
// rely on there being one at most.
FrmSave* TestFrmSave::dialog() const
{
    const auto windows = QApplication::topLevelWidgets();
    FrmSave* found = nullptr;
    for (QWidget* window : windows) {
        if (auto* save = qobject_cast<FrmSave*>(window)) {
            if (found)
                qFatal("more than one save dialog");
            found = save;
        }
    }
    return found;
}

// Returns as soon as the click has been handled, so the dialog does not block its caller. The
// result may be the dialog that was open before.
FrmSave* TestFrmSave::openDialog()
{
    m_main->findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
    return dialog();
}

void TestFrmSave::driveOfAFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("drive");

    // Drives "/", "/home/user", "/media/usb": the longest root the folder lies under, by whole names.
    QTest::newRow("root itself") << QStringLiteral("/") << 0;
    QTest::newRow("under the root only") << QStringLiteral("/etc/ssl") << 0;
    QTest::newRow("home itself") << QStringLiteral("/home/user") << 1;
    QTest::newRow("inside home") << QStringLiteral("/home/user/docs/") << 1;
    // A plain prefix test would match "/home/user" here, but the next character is "2" and not a
    // slash, so only "/" fits and the answer is 0.
    QTest::newRow("name that only begins like home") << QStringLiteral("/home/user2") << 0;
    QTest::newRow("other case is another folder") << QStringLiteral("/home/USER/docs") << 0;
    QTest::newRow("a volume") << QStringLiteral("/media/usb/keys") << 2;
}

// Calls the lookup directly with made-up paths; nothing on the disk is needed. One root is written
// with a trailing slash and one without, and both must match. The label with the volume name plays
// no part.
void TestFrmSave::driveOfAFolder()
{
    QFETCH(QString, folder);
    QFETCH(int, drive);
    const QList<Drive> drives{{QStringLiteral("/"), QStringLiteral("/")},
                              {QStringLiteral("/home/user"), QStringLiteral("/home/user/")},
                              {QStringLiteral("/media/usb [USB]"), QStringLiteral("/media/usb")}};
    QCOMPARE(int(driveIndexOf(drives, folder)), drive);
}

// Checks places, captions, tab order and initial choices in one pass over a table.
void TestFrmSave::layout()
{
    FrmSave* save = openDialog();
    QVERIFY(save && save->isVisible());
    QCOMPARE(save->windowTitle(), QStringLiteral("Сохранить пароль"));
    QCOMPARE(save->size(), QSize(352, 238));
    QCOMPARE(save->parentWidget(), nullptr);
    QVERIFY(save->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!save->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!save->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    struct Expected
    {
        const char* name;
        QRect twips;
        QString caption;
    };
    // Listed in tab order, because the loop below also uses the sequence to check the focus chain.
    // Positions are in twips, 15 to a pixel: 2520 becomes 168. The cmdOK caption consists of two
    // Cyrillic letters that look like Latin "OK", so a Latin text would not compare equal.
    const Expected controls[] = {
        {"dirEd", {120, 120, 2175, 2115}, {}},
        {"stgOther",
         {2520, 1680, 2655, 555},
         QStringLiteral("Другой формат: (введите имя файла и расширение)")},
        {"stgDoc", {2520, 720, 2415, 255}, QStringLiteral("Документ Microsoft Word")},
        {"stgTxt", {2520, 1200, 2415, 375}, QStringLiteral("Текстовый документ (.txt)")},
        {"txtName", {1080, 2400, 3975, 375}, QStringLiteral("MyPassword")},
        {"lblName", {120, 2520, 855, 255}, QStringLiteral("Имя файла ")},
        {"cmdOK", {4200, 3120, 855, 375}, QStringLiteral("\u041E\u041A")},
        {"cmdCancel", {3120, 3120, 975, 375}, QStringLiteral("Отмена")},
        {"txtHave", {1080, 3000, 1815, 375}, QStringLiteral("Для всего")},
        {"lblHave", {120, 3000, 855, 495}, QStringLiteral("Для чего пароль")},
        {"dskEd", {2640, 120, 2175, 315}, {}},
    };
    QWidget* previous = nullptr;
    for (const Expected& control : controls) {
        auto* widget = child<QWidget>(control.name);
        const QRect& t = control.twips;
        QCOMPARE(widget->geometry(), QRect(t.x() / 15, t.y() / 15, t.width() / 15, t.height() / 15));
        QVERIFY2(!widget->accessibleName().isEmpty(), control.name);
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            QCOMPARE(button->text(), control.caption);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), control.caption);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(edit->text(), control.caption);
        // Labels take no focus and are passed over without breaking the chain: the next control
        // that does is compared with the last one before them.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous) {
                QWidget* next = previous->nextInFocusChain();
                // Skips inner widgets, such as the viewport of the list, and labels. The chain is
                // a ring, so the search ends at the latest when it is back at the previous
                // control.
                while (next->parentWidget() != save || next->focusPolicy() == Qt::NoFocus)
                    next = next->nextInFocusChain();
                QCOMPARE(next, widget);
            }
            previous = widget;
        }
    }
    QVERIFY(child<QRadioButton>("stgTxt")->isChecked());
    QVERIFY(!child<QRadioButton>("stgDoc")->isChecked());
    QVERIFY(!child<QRadioButton>("stgOther")->isChecked());
    // The dialog's own focusWidget() is asked, not the application's, so the dialog need not be
    // active for this.
    QCOMPARE(save->focusWidget(), child<QWidget>("dirEd"));
    QCOMPARE(child<QComboBox>("dskEd")->itemText(2), QStringLiteral("cd [DISC]"));
}

// Tests the list alone, without a dialog: which rows it shows, how it reports a request to open a
// folder, and that a failed change leaves it where it was.
void TestFrmSave::folderList()
{
    FolderList list;
    list.setPath(folder(QStringLiteral("home")));
    QStringList rows;
    // Row texts are indented, so they are trimmed before comparing.
    for (int i = 0; i < list.count(); ++i)
        rows << list.item(i)->text().trimmed();
    // Root down to the current folder, then its subfolders by name; hidden ones left out.
    QCOMPARE(rows.mid(rows.size() - 4), (QStringList{QStringLiteral("home"), QStringLiteral("Alpha"),
                                                     QStringLiteral("beta"), QStringLiteral("work")}));
    QCOMPARE(rows.first(), QStringLiteral("/"));
    QCOMPARE(list.path(), folder(QStringLiteral("home")));
    QVERIFY(!list.path().endsWith(u'/'));

    QSignalSpy opened(&list, &FolderList::openRequested);
    list.setCurrentRow(int(rows.size()) - 1); // highlighted only
    QCOMPARE(list.path(), folder(QStringLiteral("home")));
    // Return on the highlighted row sends the full path of that folder, whereas moving the
    // highlight changed nothing.
    QTest::keyClick(list.viewport(), Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.front().front().toString(), folder(QStringLiteral("home/work")));

    list.setPath(QStringLiteral("/"));
    // The root is the one path that keeps its slash, as nothing would be left without it.
    QCOMPARE(list.path(), QStringLiteral("/"));
    // A folder that cannot be listed throws, and the list must still stand on the last good one
    // afterwards.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, list.setPath(folder(QStringLiteral("gone"))));
    QCOMPARE(list.path(), QStringLiteral("/"));
}

// The working folder already lies on the second drive, so the dialog shows that very folder and
// not the drive's root.
void TestFrmSave::firstSaveOnTheSecondDriveRunsNoDriveChange()
{
    openDialog();
    QCOMPARE(child<QComboBox>("dskEd")->currentIndex(), 1);
    QCOMPARE(child<FolderList>("dirEd")->path(), folder(QStringLiteral("home/work")));
    // A drive change asks for the drive's type, so a count of zero shows that none took place.
    QCOMPARE(m_fakes->drives.typeQueries, 0);
    QVERIFY(m_fakes->messages.shown.empty());
}

// The working folder is on drive 0. Loading moves the dialog to drive 1, which is an ordinary
// drive change: one type query, and the list goes to the root of that drive.
void TestFrmSave::firstSaveOnAnotherDriveMovesToTheSecond()
{
    QDir::setCurrent(folder(QStringLiteral("sys/etc")));
    FrmSave* save = openDialog();
    QVERIFY(save->isVisible());
    QCOMPARE(child<QComboBox>("dskEd")->currentIndex(), 1);
    QCOMPARE(child<FolderList>("dirEd")->path(), folder(QStringLiteral("home")));
    QCOMPARE(m_fakes->drives.typeQueries, 1);
}

// Cancel hides the dialog and keeps the object, so the next Save must bring back the same pointer
// with every entry as it was.
void TestFrmSave::cancelKeepsEverything()
{
    QDir::setCurrent(folder(QStringLiteral("sys/etc")));
    FrmSave* save = openDialog();
    child<FolderList>("dirEd")->setPath(folder(QStringLiteral("home/beta")));
    child<QLineEdit>("txtName")->setText(QStringLiteral("mail"));
    child<QLineEdit>("txtHave")->setText(QStringLiteral("почта"));
    child<QRadioButton>("stgDoc")->setChecked(true);
    const int queries = m_fakes->drives.typeQueries;

    child<QPushButton>("cmdCancel")->click();
    QVERIFY(save->isHidden());
    QVERIFY(m_main->isVisible());

    QCOMPARE(openDialog(), save);
    QVERIFY(save->isVisible());
    QCOMPARE(child<FolderList>("dirEd")->path(), folder(QStringLiteral("home/beta")));
    QCOMPARE(child<QLineEdit>("txtName")->text(), QStringLiteral("mail"));
    QCOMPARE(child<QLineEdit>("txtHave")->text(), QStringLiteral("почта"));
    QVERIFY(child<QRadioButton>("stgDoc")->isChecked());
    QCOMPARE(child<QComboBox>("dskEd")->currentIndex(), 1);
    // No further type query: the load step did not run a second time, otherwise it would have
    // moved the folder as well.
    QCOMPARE(m_fakes->drives.typeQueries, queries);
}

void TestFrmSave::closeBoxDiscards()
{
    QDir::setCurrent(folder(QStringLiteral("sys/etc")));
    FrmSave* save = openDialog();
    child<QLineEdit>("txtName")->setText(QStringLiteral("mail"));
    // A QPointer turns null when its object is destroyed, which a raw pointer could not tell.
    QPointer<FrmSave> closed = save;
    save->close();
    // The dialog is destroyed some time after close() returns, so the event loop has to run for a
    // while.
    QTRY_VERIFY(closed.isNull());
    QVERIFY(m_main->isVisible());
    QCOMPARE(m_fakes->programEnd.ends, 0);

    openDialog();
    QCOMPARE(child<QLineEdit>("txtName")->text(), QStringLiteral("MyPassword"));
    // The load step ran again: it moved the new dialog to the second drive.
    QCOMPARE(m_fakes->drives.typeQueries, 2);
}

// Save while the dialog is open must reuse it. The typed name proves that it was not loaded again.
void TestFrmSave::saveTwiceGivesOneDialog()
{
    FrmSave* first = openDialog();
    child<QLineEdit>("txtName")->setText(QStringLiteral("typed"));
    QCOMPARE(openDialog(), first);
    QCOMPARE(child<QLineEdit>("txtName")->text(), QStringLiteral("typed"));
}

// The CD-ROM is refused with a warning only: the choice stays on it and the list shows its
// folders.
void TestFrmSave::cdRomWarnsAndStays()
{
    openDialog();
    pickDrive(2);
    QCOMPARE(m_fakes->messages.texts(),
             QStringList{QStringLiteral("Невозможно произвести запись на этот носитель!")});
    QCOMPARE(m_fakes->messages.shown.front().style, MessageStyle::Critical);
    QCOMPARE(m_fakes->messages.shown.front().title, QStringLiteral("Tamberly"));
    QCOMPARE(child<QComboBox>("dskEd")->currentIndex(), 2);
    QCOMPARE(child<FolderList>("dirEd")->path(), folder(QStringLiteral("cd")));
}

// Recovery goes to the second entry, not back to the drive used before.
void TestFrmSave::unreadableDriveRecovers()
{
    openDialog();
    // Moves to drive 0 first, so that a return to the previous drive would end on 0 and could not
    // be mistaken for the fallback to 1.
    pickDrive(0);
    QCOMPARE(child<FolderList>("dirEd")->path(), folder(QStringLiteral("sys")));
    pickDrive(3);
    QCOMPARE(m_fakes->messages.texts(), QStringList{QStringLiteral("Этот диск не доступен!")});
    QCOMPARE(m_fakes->messages.shown.front().style, MessageStyle::Critical);
    QCOMPARE(child<QComboBox>("dskEd")->currentIndex(), 1);
    QCOMPARE(child<FolderList>("dirEd")->path(), folder(QStringLiteral("home")));
}

// Breaks the fallback drive as well. While loading, the move to entry 1 fails and the selection is
// on 1 already, so one warning appears. Choosing drive 3 later fails, falls back to 1 and fails
// there too, which gives two warnings and no endless round.
void TestFrmSave::unreadableSecondDriveTooWarnsTwice()
{
    m_fakes->drives.list[1].root = folder(QStringLiteral("missing"));
    QDir::setCurrent(folder(QStringLiteral("sys/etc")));
    // Starts as true, so the test also fails if the hook is never called.
    bool dialogShownAtMessage = true;
    m_fakes->messages.onShow = [&](const ShownMessage&) {
        dialogShownAtMessage = dialog() && dialog()->isVisible();
    };

    FrmSave* save = openDialog();
    // At the load step: the message comes before the dialog, which then stands on the second entry
    // with the working folder.
    QCOMPARE(m_fakes->messages.texts(), QStringList{QStringLiteral("Этот диск не доступен!")});
    QVERIFY(!dialogShownAtMessage);
    QVERIFY(save->isVisible());
    QCOMPARE(child<QComboBox>("dskEd")->currentIndex(), 1);
    QCOMPARE(child<FolderList>("dirEd")->path(), folder(QStringLiteral("sys/etc")));

    // The hook refers to a local variable of this function, so it is dropped once it has served
    // its purpose.
    m_fakes->messages.onShow = nullptr;
    m_fakes->messages.shown.clear();
    pickDrive(3);
    QCOMPARE(m_fakes->messages.texts(), QStringList(2, QStringLiteral("Этот диск не доступен!")));
    QCOMPARE(child<QComboBox>("dskEd")->currentIndex(), 1);
    // Neither failed change touched the list: it still shows the working folder from the start.
    QCOMPARE(child<FolderList>("dirEd")->path(), folder(QStringLiteral("sys/etc")));
}

// Neither key may save, close the dialog or end the program, whichever of these controls has the
// focus.
void TestFrmSave::enterAndEscapeDoNothing()
{
    FrmSave* save = openDialog();
    QApplication::setActiveWindow(save);
    QVERIFY(QTest::qWaitForWindowActive(save));
    for (const char* name : {"txtName", "txtHave", "cmdOK", "dirEd"}) {
        auto* widget = child<QWidget>(name);
        widget->setFocus();
        // Return goes to the text boxes alone, because in the folder list it asks to open the
        // highlighted folder.
        if (qobject_cast<QLineEdit*>(widget))
            QTest::keyClick(widget, Qt::Key_Return);
        QTest::keyClick(widget, Qt::Key_Escape);
        QVERIFY2(save->isVisible(), name);
    }
    QCOMPARE(m_fakes->programEnd.ends, 0);
    // The path that OK would have written with the initial folder, name and type.
    QVERIFY(!QFile::exists(folder(QStringLiteral("home/work/MyPassword.txt"))));
    QVERIFY(m_fakes->messages.shown.empty());
}

void TestFrmSave::okWritesTheFile_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<bool>("clearMainWindow");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("purposeBytes");

    // One byte per character: nine bytes for the nine characters of the purpose. In UTF-8 the
    // eight Cyrillic letters would take two bytes each, 17 in all.
    const QByteArray initial = QByteArray::fromHex("C4EBFF20E2F1E5E3EE");
    QTest::newRow("initial values") << "stgTxt"
                                    << "MyPassword"
                                    << "Для всего" << false << "MyPassword.txt" << initial;
    QTest::newRow("word document") << "stgDoc"
                                   << "MyPassword"
                                   << "Для всего" << false << "MyPassword.doc" << initial;
    QTest::newRow("other, own extension") << "stgOther"
                                          << "keys.lst"
                                          << "x" << false << "keys.lst" << QByteArray("x");
    QTest::newRow("other, no extension") << "stgOther"
                                         << "keys"
                                         << "x" << false << "keys" << QByteArray("x");
    // An empty name still gives a file, as the chosen type adds its extension: the result is
    // ".txt".
    QTest::newRow("empty name") << "stgTxt"
                                << ""
                                << "x" << false << ".txt" << QByteArray("x");
    QTest::newRow("empty purpose") << "stgTxt"
                                   << "p"
                                   << "" << false << "p.txt" << QByteArray();
    // The colon also separates purpose and password, but it is written as it is, so the line reads
    // "a:b:" followed by the password.
    QTest::newRow("colon in purpose") << "stgTxt"
                                      << "p"
                                      << "a:b" << false << "p.txt" << QByteArray("a:b");
    QTest::newRow("main window cleared") << "stgTxt"
                                         << "p"
                                         << "x" << true << "p.txt" << QByteArray("x");
}

// Goes the whole way: picks a folder with the mouse, fills in the fields, saves and compares the
// file byte by byte.
void TestFrmSave::okWritesTheFile()
{
    QFETCH(QString, option);
    QFETCH(QString, name);
    QFETCH(QString, purpose);
    QFETCH(bool, clearMainWindow);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, purposeBytes);

    const QString target = folder(QStringLiteral("home/beta/")) + u'/' + fileName;
    {
        // An old file of 1000 bytes lies at the target. Appending to it or overwriting just its
        // start would leave some of them behind and fail the comparison.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'z'));
    }
    openDialog();
    auto* list = child<FolderList>("dirEd");
    // Up to the home folder, then down into one of its subfolders.
    for (const QString& step : {QStringLiteral("home"), QStringLiteral("beta")}) {
        // The list is filled anew after each step, so the row is searched for again. The leading
        // space comes from the indentation and keeps out names that merely end the same way.
        const auto rows = list->findItems(u' ' + step, Qt::MatchEndsWith);
        QCOMPARE(rows.size(), 1);
        const QPoint centre = list->visualItemRect(rows.front()).center();
        // A click followed by a double click, as a real mouse would send them. They go to the
        // viewport because visualItemRect() uses its coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    QCOMPARE(list->path(), folder(QStringLiteral("home/beta")));

    child<QRadioButton>(option.toUtf8().constData())->setChecked(true);
    child<QLineEdit>("txtName")->setText(name);
    child<QLineEdit>("txtHave")->setText(purpose);
    // Done after the dialog is open, since Save on an empty box would only have asked a question.
    if (clearMainWindow)
        m_main->findChild<QPushButton*>(QStringLiteral("lblClear"))->click();
    const QString password = m_main->passwordText();
    QCOMPARE(password.isEmpty(), clearMainWindow);

    child<QPushButton>("cmdOK")->click();
    // Purpose, colon, password and line end. With the cleared window and purpose "x" the file
    // holds just "x:" and the line break.
    QCOMPARE(readAll(target), purposeBytes + ':' + password.toLatin1() + "\r\n");
    QCOMPARE(m_fakes->messages.texts(), QStringList{QStringLiteral("Ваш пароль сохранен в файле ") + target});
    QCOMPARE(m_fakes->messages.shown.front().style, MessageStyle::Information);
    QCOMPARE(m_fakes->messages.shown.front().title, QStringLiteral("Tamberly"));
    // A successful save also ends the program, once.
    QCOMPARE(m_fakes->programEnd.ends, 1);
}

// Four reasons for a save to fail: a folder that takes no files, one that has vanished, a missing
// file name and a purpose the file's encoding cannot express.
void TestFrmSave::okFailureKeepsTheDialog_data()
{
    QTest::addColumn<QString>("folder"); // "" keeps the home folder
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("messageStart");

    const QString cannot = QStringLiteral("Не удалось сохранить пароль");
    QTest::newRow("folder refuses files") << "/proc"
                                          << "stgTxt"
                                          << "MyPassword"
                                          << "Для всего" << cannot;
    // "removed" is a mark for the test and not a path: it makes the test delete the folder that
    // the list is showing.
    QTest::newRow("folder gone") << "removed"
                                 << "stgTxt"
                                 << "MyPassword"
                                 << "Для всего" << cannot;
    // This type adds no extension, so nothing at all is left to name the file, unlike the empty
    // name with the text type.
    QTest::newRow("empty name, other type") << ""
                                            << "stgOther"
                                            << ""
                                            << "Для всего" << cannot;
    QTest::newRow("unencodable purpose") << ""
                                         << "stgTxt"
                                         << "MyPassword"
                                         << "密码" << cannot;
}

// A failed save must show one critical message, keep the dialog with its entries and leave the
// program running.
void TestFrmSave::okFailureKeepsTheDialog()
{
    QFETCH(QString, folder);
    QFETCH(QString, option);
    QFETCH(QString, name);
    QFETCH(QString, purpose);
    QFETCH(QString, messageStart);

    // The qualified call is needed because the fetched variable hides the method. In the row with
    // the unencodable purpose this file is the very target of the save, so its old content shows
    // that nothing was truncated before the failure.
    const QString old = this->folder(QStringLiteral("home/work/MyPassword.txt"));
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old\r\n");
    }
    FrmSave* save = openDialog();
    auto* list = child<FolderList>("dirEd");
    if (folder == QStringLiteral("removed")) {
        const QString doomed = this->folder(QStringLiteral("home/beta"));
        // The list has to enter the folder while it exists, as setPath() throws for one that is
        // missing.
        list->setPath(doomed);
        QVERIFY(QDir(doomed).removeRecursively());
    } else if (!folder.isEmpty()) {
        list->setPath(folder);
    }
    child<QRadioButton>(option.toUtf8().constData())->setChecked(true);
    child<QLineEdit>("txtName")->setText(name);
    child<QLineEdit>("txtHave")->setText(purpose);

    child<QPushButton>("cmdOK")->click();
    QCOMPARE(m_fakes->messages.shown.size(), std::size_t(1));
    // Only the beginning is compared; what follows may differ with the cause.
    QVERIFY2(m_fakes->messages.shown.front().text.startsWith(messageStart),
             qPrintable(m_fakes->messages.shown.front().text));
    QCOMPARE(m_fakes->messages.shown.front().style, MessageStyle::Critical);
    QCOMPARE(m_fakes->programEnd.ends, 0);
    QVERIFY(save->isVisible());
    QCOMPARE(child<QLineEdit>("txtName")->text(), name);
    QCOMPARE(child<QLineEdit>("txtHave")->text(), purpose);
    QCOMPARE(readAll(old), QByteArray("old\r\n"));
}

QTEST_MAIN(TestFrmSave)
#include "test_frm_save.moc"
