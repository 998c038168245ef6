// Tests of the Qt password box's frame at the screen scale the run is given (QT_SCALE_FACTOR).

#include "controls.h"
#include "dialog_font.h"
#include "password_edit.h"

#include <QFrame>
#include <QImage>
#include <QWidget>
#include <QtMath>
#include <QtTest>

using namespace tamberly;

class TestPasswordBoxFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void frameIsTheToolkits_data();
    void frameIsTheToolkits();
};

void TestPasswordBoxFrame::initTestCase()
{
    QApplication::setFont(dialogFont());
}

void TestPasswordBoxFrame::frameIsTheToolkits_data()
{
    QTest::addColumn<QString>("password");

    QTest::newRow("empty") << QString();
    QTest::newRow("with a password") << QStringLiteral("Rererere");
}

void TestPasswordBoxFrame::frameIsTheToolkits()
{
    QFETCH(QString, password);

    // The box at its size in the main window beside a plain frame of Qt's text boxes, on the teal
    // window; 100 pixels apart, so that both stand on the device pixels alike at any of the scales.
    QWidget window;
    paintTeal(&window);
    window.resize(360, 230);
    const QRect place(12, 8, 321, 81);
    auto* box = new PasswordEdit(&window);
    box->setGeometry(place);
    box->setPassword(password.toStdU16String());
    auto* plain = new QFrame(&window);
    plain->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    plain->setGeometry(place.translated(0, 100));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage shot = window.grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    QVERIFY2(scale > 1, "the run has no screen scale set");
    const int below = qRound(100 * scale);
    const QRectF inside = QRectF(box->contentsRect()).translated(place.topLeft());
    // Every device pixel of the frame and of a band around it; inside the frame the box shows its
    // text on its own background, where the plain frame shows the window.
    int differing = 0;
    QString first;
    for (int y = qFloor(place.top() * scale) - 3; y < qCeil((place.bottom() + 1) * scale) + 3; ++y) {
        for (int x = qFloor(place.left() * scale) - 3; x < qCeil((place.right() + 1) * scale) + 3; ++x) {
            const QPointF centre((x + 0.5) / scale, (y + 0.5) / scale);
            if (centre.x() > inside.left() && centre.x() < inside.right() && centre.y() > inside.top() &&
                centre.y() < inside.bottom())
                continue;
            if (shot.pixel(x, y) != shot.pixel(x, y + below) && differing++ == 0)
                first = QStringLiteral("%1,%2: %3 where the plain frame has %4")
                            .arg(x)
                            .arg(y)
                            .arg(shot.pixel(x, y), 8, 16)
                            .arg(shot.pixel(x, y + below), 8, 16);
        }
    }
    QVERIFY2(differing == 0,
             qPrintable(QStringLiteral("%1 device pixels differ, first at %2").arg(differing).arg(first)));
}

QTEST_MAIN(TestPasswordBoxFrame)
#include "test_password_box_frame.moc"
