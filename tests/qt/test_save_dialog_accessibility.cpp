// Tests of what a screen reader learns of the Qt save dialog: the window's role, the folders as
// tree items, and what it is told as the folder list gets the focus or opens another folder.

#include "dialog_font.h"
#include "fakes.h"
#include "folder_list.h"
#include "qt_save_dialog.h"
#include "recorded_accessibility.h"
#include "view_helpers.h"

#include <QAccessible>
#include <QListWidget>
#include <QtTest>

#include <memory>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// Makes five rows: 0 "/", 1 "home", 2 "u", 3 "Alpha" and 4 "beta". The tests below address rows by
// these numbers, so a folder added or taken out here shifts the rows they click and the levels
// they expect.
const FolderListing Start = listing(QStringLiteral("/home/u"),
                                    {QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/u")},
                                    {QStringLiteral("/home/u/Alpha"), QStringLiteral("/home/u/beta")});

// What a screen reader hears of an item: its role, name, description and whether it is open.
QString heard(const QAccessibleInterface* item)
{
    // A missing interface becomes text, so it shows up in a failed comparison instead of being
    // dereferenced.
    if (!item)
        return QStringLiteral("(nothing)");
    const QAccessible::State state = item->state();
    const QString role = item->role() == QAccessible::TreeItem ? QStringLiteral("tree item")
                                                               : QStringLiteral("role %1").arg(item->role());
    // Both flags must agree: "expanded" needs expanded set and collapsed clear, "collapsed" the
    // reverse. A contradictory pair, or an item that cannot expand at all, is heard as "neither"
    // and matches none of the expected texts.
    const QString open = state.expandable && state.expanded && !state.collapsed ? QStringLiteral("expanded")
                         : state.expandable && state.collapsed && !state.expanded
                             ? QStringLiteral("collapsed")
                             : QStringLiteral("neither");
    // The four texts go into one arg() call, which fills all the markers in a single pass, so a
    // percent sign and digit inside a folder's name would not be taken for a marker.
    return QStringLiteral("%1 %2: %3; %4")
        .arg(role, item->text(QAccessible::Name), item->text(QAccessible::Description), open);
}

// The items a screen reader is told have the focus, as heard when told.
QStringList g_focused;

// For an event that names a child, accessibleInterface() gives the child itself, so focus on a row
// is heard as that row and not as the list. The text is taken at once, because the item's state
// may be different by the time the test compares.
void recordFocus(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus)
        g_focused << heard(event->accessibleInterface());
}

// The items told to have the focus, recorded while it lives.
class RecordedFocus
{
public:
    // g_focused is shared by all data rows, so it is emptied here. Members are initialised before
    // this body runs, so listening has already begun and whatever came in meanwhile is dropped
    // too.
    RecordedFocus() { g_focused.clear(); }

private:
    ListenedAccessibility m_listened{recordFocus};
};

} // namespace

// Qt Test calls init and cleanup around every data row, so each row works on a fresh dialog that
// shows Start and on an empty record of events.
class TestSaveDialogAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void roles_data();
    void roles();
    void folderItems_data();
    void folderItems();
    void highlightedIsNotCurrent();
    void openFolderIsTold_data();
    void openFolderIsTold();

private:
    // Looked up at each call, as init replaces the dialog for each data row and a kept pointer
    // would dangle.
    FolderList* folders() const { return child<FolderList>(m_dialog.get(), QStringLiteral("dirEd")); }
    QStringList heardItems() const;

    // Declared before the dialog, which is built on a reference to it: members are destroyed in
    // reverse order, so the dialog goes first.
    std::unique_ptr<RecordingSaveDialogEvents> m_events;
    std::unique_ptr<QtSaveDialog> m_dialog;
};

void TestSaveDialogAccessibility::initTestCase()
{
    QApplication::setFont(dialogFont());
}

void TestSaveDialogAccessibility::init()
{
    m_events = std::make_unique<RecordingSaveDialogEvents>();
    m_dialog = std::make_unique<QtSaveDialog>(*m_events);
    // The dialog is filled but not yet shown. Tests that need focus or mouse clicks call
    // showActive themselves; the others question the hidden dialog.
    m_dialog->showFolder(Start);
}

void TestSaveDialogAccessibility::cleanup()
{
    m_dialog.reset();
    m_events.reset();
}

// An item out of place adds an entry of its own before the item's text. Five rows with one
// misplaced therefore give six entries, and both the count and the comparison in folderItems fail.
QStringList TestSaveDialogAccessibility::heardItems() const
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(folders());
    QStringList items;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* item = list->child(i);
        // Each item knows its place, so a reader walking up or asking by index finds the same one.
        if (item->parent() != list || list->indexOfChild(item) != i)
            items << QStringLiteral("(item %1 out of place)").arg(i);
        items << heard(item);
    }
    return items;
}

void TestSaveDialogAccessibility::roles_data()
{
    // An empty control name stands for the dialog itself.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    // A plain top-level widget would be heard as nothing in particular.
    QTest::newRow("the save dialog") << QString() << int(QAccessible::Dialog) << "Сохранить пароль";
    QTest::newRow("the folder list") << "dirEd" << int(QAccessible::Tree) << "Папка";
}

void TestSaveDialogAccessibility::roles()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);

    QWidget* widget = control.isEmpty() ? m_dialog.get() : child<QWidget>(m_dialog.get(), control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void TestSaveDialogAccessibility::folderItems_data()
{
    QTest::addColumn<FolderListing>("shown");
    QTest::addColumn<QStringList>("items");

    // Levels count from 1 at the root. The three folders of the chain are open at levels 1 to 3,
    // and the subfolders are collapsed one level below the current folder, at 4.
    QTest::newRow("the working folder, two subfolders")
        << Start
        << QStringList{QStringLiteral("tree item /: открыта, уровень 1; expanded"),
                       QStringLiteral("tree item home: открыта, уровень 2; expanded"),
                       QStringLiteral("tree item u: открыта, уровень 3, текущая папка; expanded"),
                       QStringLiteral("tree item Alpha: уровень 4; collapsed"),
                       QStringLiteral("tree item beta: уровень 4; collapsed")};
    // Five rows shrink to one here, so an item kept from the longer listing would be heard after
    // the root.
    QTest::newRow("the root, nothing below")
        << listing(QStringLiteral("/"), {QStringLiteral("/")}, {})
        << QStringList{QStringLiteral("tree item /: открыта, уровень 1, текущая папка; expanded")};
    // Fewer rows than before: none of the old ones is left over.
    QTest::newRow("a subfolder opened, one below it")
        << listing(QStringLiteral("/home/u/Alpha"),
                   {QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/u"),
                    QStringLiteral("/home/u/Alpha")},
                   {QStringLiteral("/home/u/Alpha/old")})
        << QStringList{QStringLiteral("tree item /: открыта, уровень 1; expanded"),
                       QStringLiteral("tree item home: открыта, уровень 2; expanded"),
                       QStringLiteral("tree item u: открыта, уровень 3; expanded"),
                       QStringLiteral("tree item Alpha: открыта, уровень 4, текущая папка; expanded"),
                       QStringLiteral("tree item old: уровень 5; collapsed")};
}

void TestSaveDialogAccessibility::folderItems()
{
    QFETCH(FolderListing, shown);
    QFETCH(QStringList, items);

    // Asked before, as a reader that has walked the list holds its items.
    QCOMPARE(heardItems().size(), 5);
    m_dialog->showFolder(shown);
    QCOMPARE(heardItems(), items);
}

// Clicking "beta" moves the selection and the focus to row 4, while "текущая папка" must stay with
// row 2, the folder whose contents are shown.
void TestSaveDialogAccessibility::highlightedIsNotCurrent()
{
    QVERIFY(showActive(m_dialog.get()));
    FolderList* list = folders();
    // visualItemRect answers in the viewport's coordinates, so the click has to go to the viewport
    // and not to the list.
    const QPoint beta = list->visualItemRect(list->item(4)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, beta);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    // This compares addresses: the list must hand out the same interface for row 4 whether asked
    // for its focused child or for its child by index.
    QCOMPARE(accessible->focusChild(), accessible->child(4));
    QVERIFY(accessible->child(4)->state().selected);
    QCOMPARE(heard(accessible->child(4)), QStringLiteral("tree item beta: уровень 4; collapsed"));
    QVERIFY(!accessible->child(2)->state().selected);
    QCOMPARE(heard(accessible->child(2)),
             QStringLiteral("tree item u: открыта, уровень 3, текущая папка; expanded"));
}

void TestSaveDialogAccessibility::openFolderIsTold_data()
{
    // "Tab" only moves the focus into the list, and its row and opened columns are not read. The
    // other actions first click the given row and then open it, after which the test shows the
    // opened listing.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::addColumn<FolderListing>("opened");
    QTest::addColumn<QString>("told");

    const FolderListing alpha = listing(QStringLiteral("/home/u/Alpha"),
                                        {QStringLiteral("/"), QStringLiteral("/home"),
                                         QStringLiteral("/home/u"), QStringLiteral("/home/u/Alpha")},
                                        {});
    const FolderListing home =
        listing(QStringLiteral("/home"), {QStringLiteral("/"), QStringLiteral("/home")},
                {QStringLiteral("/home/u"), QStringLiteral("/home/v")});
    QTest::newRow("entering the list")
        << "Tab" << 2 << FolderListing{} << "tree item u: открыта, уровень 3, текущая папка; expanded";
    QTest::newRow("Enter on a subfolder")
        << "Enter" << 3 << alpha << "tree item Alpha: открыта, уровень 4, текущая папка; expanded";
    QTest::newRow("double-click on a subfolder")
        << "double-click" << 3 << alpha << "tree item Alpha: открыта, уровень 4, текущая папка; expanded";
    QTest::newRow("Enter on a folder above")
        << "Enter" << 1 << home << "tree item home: открыта, уровень 2, текущая папка; expanded";
}

void TestSaveDialogAccessibility::openFolderIsTold()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    QFETCH(FolderListing, opened);
    QFETCH(QString, told);

    QVERIFY(showActive(m_dialog.get()));
    FolderList* list = folders();
    // The focus comes from the drive list, last in the tab order, as a user's Tab brings it.
    child<QWidget>(m_dialog.get(), QStringLiteral("dskEd"))->setFocus();
    // Starts after the drive list got the focus, so that change is not among the recorded ones.
    RecordedFocus recorded;
    if (action == QStringLiteral("Tab")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else {
        // The single click makes the row current, which is what Return then acts on.
        list->setFocus();
        const QPoint centre = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        if (action == QStringLiteral("Enter"))
            QTest::keyClick(list, Qt::Key_Return);
        else
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        // Exactly one call: the click alone reports nothing, and the Return or double-click
        // reports once.
        QCOMPARE(m_events->calls.size(), std::size_t(1));
        // Drops what the click and setFocus caused, so the text compared at the end can come only
        // from showFolder.
        g_focused.clear();
        // What the presenter does with the opened folder.
        m_dialog->showFolder(opened);
    }
    QVERIFY(list->hasFocus());
    // Retried for a while, as the event may arrive from the event loop. Only the last focus
    // counts, so passing ones are allowed, and the empty list is handled first because last()
    // needs an element.
    QTRY_COMPARE(g_focused.isEmpty() ? QString() : g_focused.last(), told);
}

QTEST_MAIN(TestSaveDialogAccessibility)
#include "test_save_dialog_accessibility.moc"
