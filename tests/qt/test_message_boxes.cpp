// Tests of the Qt message boxes.

#include "qt_message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace tamberly;

namespace {

// Runs once the box is up: looks at it, then closes it by its button as a user would.
void whenBoxShows(QObject* context, const std::function<void(QMessageBox*)>& look)
{
    // Queued before the box opens: show() blocks in the box's own event loop, and that loop is
    // what fires this zero timer. look is captured by copy because whenBoxShows has already
    // returned by then.
    QTimer::singleShot(0, context, [look] {
        // The timer may fire before the box is the active modal widget, so this keeps processing
        // events and retrying until a timeout. On failure the macro returns from the lambda only,
        // not from the test method.
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        look(box);
        // The click ends the box's loop and lets show() return, so look must have read all it
        // needs before this point.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

} // namespace

// QtTest runs the private slots as tests and calls each "_data" slot first, to build the rows for
// the test of the same name.
class TestMessageBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxShowsTextTitleAndIcon_data();
    void boxShowsTextTitleAndIcon();
    void longTextsStayOnScreen_data();
    void longTextsStayOnScreen();
    void timersTickWhileTheBoxIsOpen();
};

void TestMessageBoxes::boxShowsTextTitleAndIcon_data()
{
    // Column names and types must match the QFETCH calls in the test. The first three columns are
    // the input, the last three what the box must show.
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownText");

    QTest::newRow("plain, default title")
        << 0 << QString() << QStringLiteral("Введите значение длины пароля") << int(QMessageBox::NoIcon)
        << QStringLiteral("Tamberly") << QStringLiteral("Введите значение длины пароля");
    QTest::newRow("critical") << 16 << QString() << QStringLiteral("Этот диск не доступен!")
                              << int(QMessageBox::Critical) << QStringLiteral("Tamberly")
                              << QStringLiteral("Этот диск не доступен!");
    QTest::newRow("question") << 32 << QString() << QStringLiteral("??? !") << int(QMessageBox::Question)
                              << QStringLiteral("Tamberly") << QStringLiteral("??? !");
    // Only the CR goes: "первая \r\nвторая" must come out as "первая \nвторая", with the space
    // before the break kept.
    QTest::newRow("information, own title, CR LF as line breaks")
        << 64 << QStringLiteral("About Tamberly") << QStringLiteral("первая \r\nвторая\r\nтретья")
        << int(QMessageBox::Information) << QStringLiteral("About Tamberly")
        << QStringLiteral("первая \nвторая\nтретья");
    // A purpose or a path can hold anything; it is shown as typed, never read as markup.
    QTest::newRow("markup shown as it is")
        << 16 << QString() << QStringLiteral("<b>почта</b> & <br>") << int(QMessageBox::Critical)
        << QStringLiteral("Tamberly") << QStringLiteral("<b>почта</b> & <br>");
}

void TestMessageBoxes::boxShowsTextTitleAndIcon()
{
    QFETCH(int, style);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(QString, shownTitle);
    QFETCH(QString, shownText);

    QString seenText;
    QString seenTitle;
    // NoIcon and Qt::PlainText are both 0, so starting at -1 keeps the comparisons from passing
    // when the callback never ran.
    int seenIcon = -1;
    int seenFormat = -1;
    qsizetype buttons = 0;
    // The locals can be captured by reference because show() does not return until the box is
    // closed. The callback only records; the comparisons wait until then, as a failed QCOMPARE in
    // here would leave just the lambda.
    whenBoxShows(this, [&](QMessageBox* box) {
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = box->icon();
        seenFormat = box->textFormat();
        buttons = box->buttons().size();
    });
    QtMessageBoxes boxes;
    boxes.show(text.toStdU16String(), static_cast<MessageStyle>(style), title.toStdU16String());

    QCOMPARE(seenText, shownText);
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenIcon, icon);
    // With Qt's default AutoText, a text like "<b>почта</b>" could be taken for rich text.
    QCOMPARE(seenFormat, int(Qt::PlainText));
    QCOMPARE(buttons, 1);
}

void TestMessageBoxes::longTextsStayOnScreen_data()
{
    QTest::addColumn<QString>("text");

    QString deep = QStringLiteral("/home/user");
    // Each pass adds 6 characters to the initial 10, so 165 passes give exactly 1000.
    while (deep.size() < 1000)
        deep += QStringLiteral("/папка");
    QTest::newRow("a deep path") << QStringLiteral("Ваш пароль сохранен в файле ") + deep +
                                        QStringLiteral("/MyPassword.txt");
    // One unbroken run of 250 letters, with no separator inside it where a line could wrap.
    QTest::newRow("a folder name of 250 characters") << QStringLiteral("Ваш пароль сохранен в файле /tmp/") +
                                                            QString(250, u'ж') +
                                                            QStringLiteral("/MyPassword.txt");
    QString longest = QStringLiteral("/home/user");
    // Counted in UTF-8 bytes, not characters: "/папка" takes 11 bytes, so 390 passes bring the
    // initial 10 to 4300 bytes, which is only 2350 characters.
    while (longest.toUtf8().size() < 4300)
        longest += QStringLiteral("/папка");
    QTest::newRow("a path of 4300 bytes") << QStringLiteral("Ваш пароль сохранен в файле ") + longest;
    QTest::newRow("a long file name in an error")
        << QStringLiteral("Не удалось сохранить пароль в файле /tmp/") + QString(255, u'W') +
               QStringLiteral(": имя файла слишком длинное.");
}

void TestMessageBoxes::longTextsStayOnScreen()
{
    QFETCH(QString, text);

    QRect box;
    QRect button;
    QRect screen;
    QString seenText;
    whenBoxShows(this, [&](QMessageBox* shown) {
        // The frame geometry includes the window's title bar and borders, which also have to fit.
        box = shown->frameGeometry();
        QAbstractButton* ok = shown->button(QMessageBox::Ok);
        // A widget's own position is relative to its parent, so the corner is mapped to global
        // coordinates to be comparable with the screen rectangle.
        button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        screen = shown->screen()->availableGeometry();
        seenText = shown->text();
    });
    QtMessageBoxes().show(text.toStdU16String(), MessageStyle::Information);

    QVERIFY2(box.width() <= screen.width(), qPrintable(QStringLiteral("box %1 px wide").arg(box.width())));
    QVERIFY2(box.height() <= screen.height(), qPrintable(QStringLiteral("box %1 px tall").arg(box.height())));
    // A box that is small enough can still be placed partly outside, so the whole button rectangle
    // is checked against the screen as well.
    QVERIFY2(screen.contains(button), "the OK button lies off the screen");
    // Only invisible break opportunities were added; every character is shown as it was.
    QCOMPARE(seenText.remove(QChar(0x200B)), text);
}

void TestMessageBoxes::timersTickWhileTheBoxIsOpen()
{
    // The caller waits until the user closes the box, and the main window's 1 ms timer goes on
    // meanwhile: nothing but the box's own loop runs between its opening and its closing here.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    int ticks = 0;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();

    bool returned = false;
    // These starting values fail the checks below if the callbacks never run: -1 is not >= 0, and
    // returnedWhenClosed starts as true.
    int ticksWhenShown = -1;
    int ticksWhenClosed = -1;
    bool returnedWhenClosed = true;
    // Fires once the box's loop runs and takes the first count; the nested timer then leaves the
    // box open for about 50 ms so that the 1 ms timer can tick.
    QTimer::singleShot(0, this, [&] {
        ticksWhenShown = ticks;
        QTimer::singleShot(50, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Both values are taken before the click, while show() is still blocking and returned
            // must therefore still be false.
            ticksWhenClosed = ticks;
            returnedWhenClosed = returned;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
    });
    QtMessageBoxes boxes;
    boxes.show(u"Ваш пароль сохранен в файле /tmp/MyPassword.txt", MessageStyle::Information);
    returned = true;

    QVERIFY(!returnedWhenClosed);
    QVERIFY(ticksWhenShown >= 0);
    // One more tick is enough; the exact number depends on how busy the machine is.
    QVERIFY2(ticksWhenClosed > ticksWhenShown, qPrintable(QStringLiteral("%1 ticks").arg(ticksWhenClosed)));
}

// Supplies main(), which creates the application object and runs the slots. The .moc include below
// is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
