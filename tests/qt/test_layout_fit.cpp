// Tests that the Qt windows hold only the controls they are described with, and that each caption
// fits its control at 96 and 144 dpi.

#include "dialog_font.h"
#include "qt_main_window.h"
#include "qt_save_dialog.h"
#include "qt_text.h"
#include "stand_ins.h"
#include "window_description.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QtTest>

#include <memory>
#include <span>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// Each control the test knows, with the lines its caption takes; 0 for a control with no caption.
struct Expected
{
    const char* name;
    int lines;
};

// The two tall buttons and the tall label and option wrap their captions by design.
const Expected MainWindowExpected[] = {
    {"cmdGen", 2}, {"cmdQuit", 1},  {"txtdlin", 1}, {"lblLong", 1},  {"txtPass", 0}, {"chkRandomDlina", 1},
    {"lblMax", 1}, {"cmdPrint", 1}, {"chkBlag", 1}, {"lblClear", 1}, {"cmdSave", 2}, {"Комманда1", 1},
};

const Expected SaveDialogExpected[] = {
    {"dirEd", 0}, {"stgOther", 2},  {"stgDoc", 1},  {"stgTxt", 1},  {"txtName", 1}, {"lblName", 1},
    {"cmdOK", 1}, {"cmdCancel", 1}, {"txtHave", 1}, {"lblHave", 2}, {"dskEd", 0},
};

enum class Window { Main, Save };

std::span<const Expected> expectedOf(Window window)
{
    return window == Window::Main ? std::span<const Expected>(MainWindowExpected)
                                  : std::span<const Expected>(SaveDialogExpected);
}

std::span<const ControlDescription> describedOf(Window window)
{
    return window == Window::Main ? std::span<const ControlDescription>(MainWindowControls)
                                  : std::span<const ControlDescription>(SaveDialogControls);
}

// A caption as the control draws it: the text, the box it is drawn in, and whether it wraps there.
struct Caption
{
    QString text;
    QRect area;
    bool wraps;
};

Caption captionOf(QWidget* control)
{
    QStyle* style = control->style();
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        // The button draws its caption with runs of blanks made one.
        return {button->text().simplified(),
                style->subElementRect(QStyle::SE_PushButtonContents, &option, button), true};
    }
    if (auto* option = qobject_cast<QRadioButton*>(control)) {
        // Beside the indicator, the control's whole height, wrapping as the option draws it.
        QStyleOptionButton buttonOption;
        buttonOption.initFrom(option);
        const QRect box = style->subElementRect(QStyle::SE_RadioButtonIndicator, &buttonOption, option);
        const int spacing = style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &buttonOption, option);
        const int left = box.right() + 1 + spacing;
        return {option->text(), QRect(left, 0, option->width() - left, option->height()), true};
    }
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return {box->text(), style->subElementRect(QStyle::SE_CheckBoxContents, &option, box), false};
    }
    if (auto* label = qobject_cast<QLabel*>(control))
        return {label->text(), label->contentsRect(), label->wordWrap()};
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        // The edit keeps two pixels clear on either side of its text and one above and below.
        const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &option, box)
                                   .marginsRemoved(box->textMargins())
                                   .adjusted(2, 1, -2, -1);
        return {box->text(), contents, false};
    }
    return {};
}

struct Fit
{
    int lines = 0;
    qreal widest = 0; // the widest line without the blanks it ends in, which draw nothing
    qreal height = 0;
};

// Lays the caption out as the control draws it, in the control's font, at the area's width.
Fit layOut(const Caption& caption, const QWidget* control)
{
    const QFontMetricsF metrics(control->font(), control);
    QTextLayout layout(caption.text, control->font(), control);
    QTextOption option;
    option.setWrapMode(caption.wraps ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    Fit fit;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(caption.area.width());
        if (fit.lines > 0)
            fit.height += metrics.leading();
        fit.height += line.height();
        QString text = caption.text.mid(line.textStart(), line.textLength());
        while (text.endsWith(u' '))
            text.chop(1);
        fit.widest = qMax(fit.widest, metrics.horizontalAdvance(text));
        ++fit.lines;
    }
    layout.endLayout();
    return fit;
}

// The screen's dpi as the windows are drawn: 96 scaled by the device pixel ratio.
int screenDpi()
{
    return qRound(96 * qApp->devicePixelRatio());
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

class TestLayoutFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void everyControlExpected_data();
    void everyControlExpected();
    void captionFits_data();
    void captionFits();

private:
    QWidget* open(Window window);

    RecordingSaveDialogEvents m_saveEvents;
    std::unique_ptr<QWidget> m_window;
};

void TestLayoutFit::initTestCase()
{
    // The font the program sets: the layout is made for its metrics.
    QApplication::setFont(dialogFont());
    // A scale asked for and not taken would measure at 96 dpi twice.
    QCOMPARE(qApp->devicePixelRatio(),
             qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
}

void TestLayoutFit::cleanup()
{
    m_window.reset();
}

QWidget* TestLayoutFit::open(Window window)
{
    if (window == Window::Main)
        m_window = std::make_unique<QtMainWindow>();
    else
        m_window = std::make_unique<QtSaveDialog>(m_saveEvents);
    return m_window.get();
}

void TestLayoutFit::everyControlExpected_data()
{
    QTest::addColumn<Window>("window");

    QTest::newRow("main window") << Window::Main;
    QTest::newRow("save dialog") << Window::Save;
}

void TestLayoutFit::everyControlExpected()
{
    QFETCH(Window, window);
    const QWidget* shown = open(window);

    QStringList children;
    for (const QWidget* child : shown->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        children << child->objectName();
    QStringList described;
    for (const ControlDescription& control : describedOf(window))
        described << qt(control.objectName);
    QStringList expected;
    for (const Expected& control : expectedOf(window))
        expected << QString::fromUtf8(control.name);

    // The window makes what its description holds, and nothing the test has not measured.
    QCOMPARE(sorted(children), sorted(described));
    QCOMPARE(sorted(expected), sorted(described));
}

void TestLayoutFit::captionFits_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");

    for (Window window : {Window::Main, Window::Save}) {
        for (const Expected& control : expectedOf(window)) {
            if (control.lines > 0) {
                QTest::addRow("%s at %d dpi", control.name, screenDpi())
                    << window << QString::fromUtf8(control.name) << control.lines;
            }
        }
    }
}

void TestLayoutFit::captionFits()
{
    QFETCH(Window, window);
    QFETCH(QString, name);
    QFETCH(int, lines);
    QWidget* control = open(window)->findChild<QWidget*>(name);
    QVERIFY(control);

    const Caption caption = captionOf(control);
    QVERIFY2(!caption.text.isEmpty(), "a control with a caption the test cannot read");
    const Fit fit = layOut(caption, control);
    QCOMPARE(fit.lines, lines);
    QVERIFY2(fit.widest <= caption.area.width(),
             qPrintable(QStringLiteral("%1 wide in %2").arg(fit.widest).arg(caption.area.width())));
    QVERIFY2(fit.height <= caption.area.height(),
             qPrintable(QStringLiteral("%1 high in %2").arg(fit.height).arg(caption.area.height())));
}

QTEST_MAIN(TestLayoutFit)
#include "test_layout_fit.moc"
