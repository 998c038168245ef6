/*
 * Shows a real modal message box for each style and reads it while it is open. A queued callback
 * finds the box, records its text, title, icon and buttons and clicks OK, which lets the blocked
 * call return. The recorded values are compared afterwards.
 */
#include "message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace tamberly;

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void realBoxClosesByItsButton_data();
    void realBoxClosesByItsButton();
};

void TestMessageBoxes::realBoxClosesByItsButton_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("shownTitle");

    QTest::newRow("plain, default title")
        << 0 << QString() << int(QMessageBox::NoIcon) << QStringLiteral("Tamberly");
    QTest::newRow("critical") << 16 << QString() << int(QMessageBox::Critical) << QStringLiteral("Tamberly");
    QTest::newRow("question") << 32 << QString() << int(QMessageBox::Question) << QStringLiteral("Tamberly");
    QTest::newRow("information, own title")
        << 64 << QStringLiteral("About Tamberly") << int(QMessageBox::Information)
        << QStringLiteral("About Tamberly");
}

void TestMessageBoxes::realBoxClosesByItsButton()
{
    QFETCH(int, style);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, shownTitle);

    QString seenText;
    QString seenTitle;
    int seenIcon = -1;
    int buttons = 0;
    // Must be queued before show(), which does not return until the box is closed; the timer fires
    // in the box's own event loop.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seenText = box->text();
        seenTitle = box->windowTitle();
        seenIcon = box->icon();
        buttons = int(box->buttons().size());
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QtMessageBoxes boxes;
    boxes.show(QStringLiteral("первая \r\nвторая <b>"), static_cast<MessageStyle>(style), title);

    // The carriage return goes, while the blank before the line break and the tag stay as given.
    QCOMPARE(seenText, QStringLiteral("первая \nвторая <b>"));
    QCOMPARE(seenTitle, shownTitle);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(buttons, 1);
}

// Widgets need a QApplication, which the guiless main does not create.
QTEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
