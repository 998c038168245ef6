// Tests of the Qt main window.

#include "dialog_font.h"
#include "fakes.h"
#include "locked_memory.h"
#include "password_edit.h"
#include "password_generator.h"
#include "qt_main_window.h"
#include "qt_text.h"
#include "recorded_accessibility.h"
#include "view_helpers.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// The application font for one test, as the program sets it before it makes its windows; the one
// before comes back after it.
class ApplicationFont
{
public:
    // The initialiser list saves the current font before the body replaces it; taken any later,
    // m_previous would hold the new font and the destructor would restore nothing.
    explicit ApplicationFont(const QFont& font) : m_previous(QApplication::font())
    {
        QApplication::setFont(font);
    }
    // Runs on an early return as well, and a failing QVERIFY or QCOMPARE returns from the test
    // function, so a failed row does not leave its font to the tests after it.
    ~ApplicationFont() { QApplication::setFont(m_previous); }

    // A copy would set the saved font a second time, at whatever moment the copy went out of
    // scope.
    ApplicationFont(const ApplicationFont&) = delete;
    ApplicationFont& operator=(const ApplicationFont&) = delete;

private:
    QFont m_previous;
};

// The size is given in pixels and not in points, so it does not shift with the screen's dpi.
QFont liberationSans(int pixelSize)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

// The pools of each style: the first for the first place, the others in turn after it.
QStringList mixedPools()
{
    // The pool stands twice because widestText picks the later places by a remainder over
    // pools.size() - 1; a list of one pool would divide by zero at the second place.
    return {qt(MixedAlphabet), qt(MixedAlphabet)};
}

QStringList euphoniousPools()
{
    // An upper-case consonant comes first, then vowels and consonants take turns: place 1 draws on
    // the vowels, place 2 on the consonants, place 3 on the vowels again.
    return {qt(ConsonantPool).toUpper(), qt(VowelPool), qt(ConsonantPool)};
}

// At every place the widest character, in these metrics, of that place's pool.
QString widestText(const QStringList& pools, qsizetype length, const QFontMetricsF& metrics)
{
    QString text;
    for (qsizetype place = 0; place < length; ++place) {
        // With three pools, place 1 gives 1 + 0 % 2 = 1, place 2 gives 1 + 1 % 2 = 2 and place 3
        // gives 1 + 2 % 2 = 1. The list must hold two pools or more once length passes 1; at
        // length 0 the loop is not entered, so an empty list will do.
        const QString& pool = place == 0 ? pools.front() : pools[1 + (place - 1) % (pools.size() - 1)];
        QChar widest = pool.front();
        for (QChar c : pool) {
            // Characters are measured one by one, and the strict comparison keeps the first of
            // several equally wide ones, so the same font and pool give the same text each time.
            if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
                widest = c;
        }
        text += widest;
    }
    return text;
}

// The longest password of each style made of the widest characters of this font.
QStringList widestPasswords(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // 254 is the greatest length the window's own label names. The widest characters depend on the
    // font, so the texts are worked out afresh for the font handed in.
    return {widestText(mixedPools(), 254, metrics), widestText(euphoniousPools(), 254, metrics)};
}

// Whether the box shows all of its text: its lines as the box lays them out for painting, with the
// margin above and below, fit inside its frame, no line is wider than the box, and the cursor before
// the first and after the last character stands inside it.
bool showsWhole(PasswordEdit* box)
{
    // A reference to the box's own layout, so it must be asked after the password and font are
    // set; what is measured here is the line breaking the box itself arrived at.
    const QTextLayout& layout = box->layout();
    const QRectF visible = box->contentsRect();
    qreal bottom = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.naturalTextWidth() > box->textArea().width())
            return false;
        // The lines run downwards, so after the loop this holds the lower edge of the last one.
        // With no lines it stays 0 and only the margins and the cursor are left to check.
        bottom = line.y() + line.height();
    }
    // The place after the last character, one past its index. For an empty password it is 0, and
    // both cursor checks look at the same place.
    const int end = int(box->password().size());
    return bottom + 2 * PasswordEdit::Margin <= visible.height() && visible.contains(box->cursorRect(0)) &&
           visible.contains(box->cursorRect(end));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once for each row; init and cleanup
// surround each row, so a row starts with a new window and an empty list of reported events.
class TestQtMainWindow : public QObject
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
    void windowPlaceAndSize();
    void startValues();
    void passwordBoxIsReadOnlyAndWraps();
    void passwordShownWhole_data();
    void passwordShownWhole();
    void passwordBoxFont_data();
    void passwordBoxFont();
    void shortPasswordDrawnInDialogFont();
    void tabOrder_data();
    void tabOrder();
    void keys_data();
    void keys();
    void closeRequestQuits();
    void copyReachesItsEvent_data();
    void copyReachesItsEvent();
    void selecting_data();
    void selecting();
    void buttonsReachTheirEvents_data();
    void buttonsReachTheirEvents();
    void timerTicksOnlyOnceEventsAreSet();
    void caption_data();
    void caption();
    void lengthText_data();
    void lengthText();
    void checkValues_data();
    void checkValues();
    void passwordText_data();
    void passwordText();
    void accessibleText_data();
    void accessibleText();
    void accessibleCaretMoves_data();
    void accessibleCaretMoves();
    void accessibleOffsetAtPoint_data();
    void accessibleOffsetAtPoint();
    void lengthInputVisibility_data();
    void lengthInputVisibility();

private:
    // Names are read as UTF-8 because one of the controls, Комманда1, has a Cyrillic object name
    // that a Latin-1 reading would garble.
    template <typename Widget> Widget* control(const char* name) const
    {
        return child<Widget>(m_window.get(), QString::fromUtf8(name));
    }

    // Declared before the window, so that it also outlives the window when the members are
    // destroyed in reverse order.
    std::unique_ptr<RecordingMainWindowEvents> m_events;
    std::unique_ptr<QtMainWindow> m_window;
};

// Runs once, before the first init makes a window. passwordBoxFont sets other fonts for a while
// and puts this one back.
void TestQtMainWindow::initTestCase()
{
    // The font the program sets: the layout is made for its metrics.
    QApplication::setFont(dialogFont());
}

void TestQtMainWindow::init()
{
    m_events = std::make_unique<RecordingMainWindowEvents>();
    m_window = std::make_unique<QtMainWindow>();
    // This also starts the window's timer, as timerTicksOnlyOnceEventsAreSet shows, so ticks
    // arrive during the tests. They are counted apart from calls, which is why the tests can still
    // ask for an empty list of calls.
    m_window->setEvents(*m_events);
}

void TestQtMainWindow::cleanup()
{
    // The window goes first: its timer and buttons report to the events, which therefore have to
    // be alive as long as it is.
    m_window.reset();
    m_events.reset();
}

void TestQtMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text"); // the caption, or a text box's starting text
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("accessibleName");
    // Whether the control shows the window's teal behind it. It is compared both ways, so a button
    // or text box that turned teal fails as well.
    QTest::addColumn<bool>("teal");

    auto row = [](const char* name, const char* kind, QRect geometry, const QString& text,
                  const QString& toolTip, bool teal) {
        // The accessible name is the tool tip where there is one, else the caption. The length
        // box, whose text is "8", is thus announced as "Длина пароля:", while cmdGen, with no tool
        // tip, is announced by its own caption.
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(kind) << geometry << text
                            << toolTip << (toolTip.isEmpty() ? text : toolTip) << teal;
    };
    row("cmdGen", "button", pixels(5160, 120, 1335, 495), QStringLiteral("Сгенерировать пароль"), {}, false);
    row("cmdQuit", "button", pixels(5520, 2520, 855, 375), QStringLiteral("Выход"), {}, false);
    row("txtdlin", "line", pixels(1560, 1560, 495, 285), QStringLiteral("8"), QStringLiteral("Длина пароля:"),
        false);
    row("lblLong", "label", pixels(360, 1560, 1215, 255), QStringLiteral("Длина пароля:"), {}, true);
    row("txtPass", "box", pixels(240, 120, 4815, 1215), {}, QStringLiteral("Ваш пароль:"), false);
    row("chkRandomDlina", "check", pixels(120, 1920, 4575, 195),
        QStringLiteral("Случайное число символов    (Максимум-254 символа)"), {}, true);
    row("lblMax", "label", pixels(2160, 1560, 2055, 255), QStringLiteral("(Максимум-254 символа)"), {}, true);
    row("cmdPrint", "button", pixels(5520, 2040, 855, 375), QStringLiteral("Печать"), {}, false);
    row("chkBlag", "check", pixels(120, 2400, 3255, 195),
        QStringLiteral("Благозвучность   (согласная-гласная)"), {}, true);
    row("lblClear", "button", pixels(5520, 1560, 855, 375), QStringLiteral("Очистить"), {}, false);
    // The blanks before, within and after the caption are part of the expected text, since text()
    // returns them as set even though the button draws runs of them as one.
    row("cmdSave", "button", pixels(5280, 840, 1095, 495), QStringLiteral("  Сохранить        пароль "), {},
        false);
    row("Комманда1", "button", pixels(360, 2760, 2175, 375), QStringLiteral("О программе и авторе"), {},
        false);
}

void TestQtMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, accessibleName);
    QFETCH(bool, teal);

    // The window has to be on screen first: a child of a window that was not shown reports
    // isVisible() as false.
    QVERIFY(showActive(m_window.get()));
    auto* widget = child<QWidget>(m_window.get(), name);
    // Being a direct child of the window makes the geometry on the next check relative to the
    // window and not to some container in between.
    QCOMPARE(widget->parentWidget(), m_window.get());
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->toolTip(), toolTip);
    QCOMPARE(widget->accessibleName(), accessibleName);
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    QCOMPARE(backColour(m_window.get(), widget) == TealBack, teal);

    // The kind is checked by qobject_cast, which gives null for a widget of another class, so the
    // QVERIFY after each cast is the check of the class and also guards the calls that follow.
    if (kind == QStringLiteral("button")) {
        auto* button = qobject_cast<QPushButton*>(widget);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
    } else if (kind == QStringLiteral("check")) {
        auto* box = qobject_cast<QCheckBox*>(widget);
        QVERIFY(box);
        QCOMPARE(box->text(), text);
    } else if (kind == QStringLiteral("label")) {
        auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // Left at its default, a label guesses from the text whether it holds markup; plain text
        // shows the caption as it is written.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    } else if (kind == QStringLiteral("line")) {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        QVERIFY(edit);
        QCOMPARE(edit->text(), text);
    } else {
        // Reached by the one row of kind "box", and by a misspelt kind too, which would then fail
        // on the cast unless the widget were a PasswordEdit.
        auto* box = qobject_cast<PasswordEdit*>(widget);
        QVERIFY(box);
        QCOMPARE(qt(box->password()), text);
    }
}

void TestQtMainWindow::windowFlags_data()
{
    // Passed as a plain int, which Qt Test can hold in a column without further registration, and
    // turned back into a window type in the test.
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("set");

    // This hint switches off the title bar parts Qt would add by itself. Without it the absent
    // buttons below could come back as defaults.
    QTest::newRow("own title bar buttons") << int(Qt::CustomizeWindowHint) << true;
    QTest::newRow("caption") << int(Qt::WindowTitleHint) << true;
    QTest::newRow("no close button") << int(Qt::WindowCloseButtonHint) << false;
    QTest::newRow("no system menu") << int(Qt::WindowSystemMenuHint) << false;
    QTest::newRow("no minimise button") << int(Qt::WindowMinimizeButtonHint) << false;
    QTest::newRow("no maximise button") << int(Qt::WindowMaximizeButtonHint) << false;
    QTest::newRow("no help button") << int(Qt::WindowContextHelpButtonHint) << false;
}

void TestQtMainWindow::windowFlags()
{
    QFETCH(int, flag);
    QFETCH(bool, set);
    QVERIFY(showActive(m_window.get()));
    QCOMPARE(m_window->windowFlags().testFlag(Qt::WindowType(flag)), set);
    QVERIFY(m_window->isWindow());
}

void TestQtMainWindow::windowPlaceAndSize()
{
    QVERIFY(showActive(m_window.get()));
    QCOMPARE(m_window->objectName(), QStringLiteral("frmGen"));
    QCOMPARE(m_window->geometry(), pixels(4350, 3600, 6570, 3345));
    // Smallest and largest size both equal to the present one is what keeps the user from resizing
    // the window; the size grip is checked separately.
    QCOMPARE(m_window->minimumSize(), m_window->geometry().size());
    QCOMPARE(m_window->maximumSize(), m_window->geometry().size());
    QVERIFY(!m_window->isSizeGripEnabled());
    // A pixel just inside the corner, clear of the controls. grab() paints the window's content
    // without its title bar, so (1, 1) is the window's own background.
    QCOMPARE(m_window->grab().toImage().pixelColor(1, 1), TealBack);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Генератор паролей"));
}

void TestQtMainWindow::startValues()
{
    QVERIFY(showActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>("cmdGen"));
    // Being the default button is what lets Enter in a text box or on a check box generate a
    // password, as the keys test goes on to check.
    QVERIFY(control<QPushButton>("cmdGen")->isDefault());
    QCOMPARE(QString::fromStdU16String(m_window->lengthText()), QStringLiteral("8"));
    QCOMPARE(m_window->euphonyValue(), CheckValue::Checked);
    QCOMPARE(m_window->randomLengthValue(), CheckValue::Unchecked);
    QCOMPARE(tamberly::qt(m_window->passwordText()), QString());
    // Building and showing the window must not report anything as if the user had done it. Ticks
    // may have come by now, but they are not in this list.
    QVERIFY(m_events->calls.empty());
}

void TestQtMainWindow::passwordBoxIsReadOnlyAndWraps()
{
    QVERIFY(showActive(m_window.get()));
    auto* box = control<PasswordEdit>("txtPass");
    m_window->setPasswordText(u"Rer");
    box->setFocus();
    // Typing, Backspace and Delete are the three plain ways to change text by keyboard; the box
    // has the focus and receives each of them, yet must keep "Rer".
    QTest::keyClicks(box, QStringLiteral("xy"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(qt(box->password()), QStringLiteral("Rer"));

    // The user can still select and copy it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(qt(box->selectedPassword()), QStringLiteral("Rer"));

    // A password has no blanks, yet a long one wraps inside the box instead of running past it.
    const QString longest(254, u'W');
    m_window->setPasswordText(longest.toStdU16String());
    const QTextLayout& layout = box->layout();
    // Asked before the loop, because with a single line or none the width check would say nothing
    // about wrapping.
    QVERIFY(layout.lineCount() > 1);
    for (int i = 0; i < layout.lineCount(); ++i)
        QVERIFY(layout.lineAt(i).naturalTextWidth() <= box->textArea().width());

    // The text lives in the box's own locked buffer, and no text document of the toolkit holds it.
    QVERIFY(LockedArena::instance().contains(box->password().data()));
    // Two separate things are needed: that the address lies in the arena, and that the page under
    // it really is locked in memory.
    QVERIFY(pageState(box->password().data()).locked);
    // findChildren searches the whole tree below the box, so a document owned by some inner widget
    // would be found as well.
    QVERIFY(box->findChildren<QTextDocument*>().isEmpty());
}

void TestQtMainWindow::passwordShownWhole_data()
{
    QTest::addColumn<QStringList>("pools");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("dashes"); // a "-" after every half line, where a line may break

    QTest::newRow("mixed, 254 of the widest") << mixedPools() << 254 << false;
    QTest::newRow("euphonious, 254 of the widest") << euphoniousPools() << 254 << false;
    QTest::newRow("mixed, 254 of the widest with dashes") << mixedPools() << 254 << true;
    QTest::newRow("8 characters") << euphoniousPools() << 8 << false;
    // The empty list of pools is allowed only because the length is 0 and dashes is false:
    // widestText then touches no pool, and the test does not ask for the first character of an
    // empty text.
    QTest::newRow("empty box") << QStringList() << 0 << false;
}

void TestQtMainWindow::passwordShownWhole()
{
    QFETCH(QStringList, pools);
    QFETCH(int, length);
    QFETCH(bool, dashes);

    QVERIFY(showActive(m_window.get()));
    auto* box = control<PasswordEdit>("txtPass");
    const QFontMetricsF metrics(box->font());
    // Measured in the font the box has while still empty. Setting the password may make the box
    // choose a smaller one, for which these characters are still the ones used.
    QString text = widestText(pools, length, metrics);
    if (dashes) {
        const qreal lineWidth = box->textArea().width();
        const int halfLine = int(lineWidth / metrics.horizontalAdvance(text.front())) / 2 + 1;
        // A dash takes the place of a character and is not inserted, so the text keeps its 254
        // characters.
        for (qsizetype i = halfLine; i < text.size(); i += halfLine + 1)
            text[i] = u'-';
    }
    m_window->setPasswordText(text.toStdU16String());
    QVERIFY(showsWhole(box));
    // The box may not have grown to hold the text; the fit has to come from the font and the line
    // breaks.
    QCOMPARE(box->geometry(), pixels(240, 120, 4815, 1215));

    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Selecting and reading back shows that no character was lost in wrapping or shrinking, nor a
    // line break slipped in.
    QCOMPARE(tamberly::qt(m_window->selectedPasswordText()), text);
    QCOMPARE(tamberly::qt(m_window->passwordText()), text);
}

void TestQtMainWindow::passwordBoxFont_data()
{
    QTest::addColumn<QFont>("defaultFont");

    QTest::newRow("dialog font") << dialogFont();
    QTest::newRow("larger font") << liberationSans(16);
    QTest::newRow("font that fits as it is") << liberationSans(6);
}

void TestQtMainWindow::passwordBoxFont()
{
    QFETCH(QFont, defaultFont);

    // Set before the window below is made, since a window takes the application font when it is
    // built, and declared first so that the old font returns only after the window and its events
    // are gone. The member window from init was made in the dialog font and is not used here.
    const ApplicationFont font(defaultFont);
    RecordingMainWindowEvents events;
    QtMainWindow window;
    window.setEvents(events);
    QVERIFY(showActive(&window));
    auto* box = child<PasswordEdit>(&window, QStringLiteral("txtPass"));
    // QFontInfo tells the size really used. A font defined in points answers -1 for its own
    // pixelSize(), which could not be compared.
    const int defaultSize = QFontInfo(defaultFont).pixelSize();

    // Decided for each password: the dialog font's size where the password fits whole at it, else
    // the largest smaller size at which it does. A short one after a long one takes its size back.
    const QStringList passwords = QStringList{QStringLiteral("Secejigu")} << widestPasswords(defaultFont)
                                                                          << QStringLiteral("Rererere");
    // The order matters: short, the two longest, then short again. The last one shows that a size
    // chosen for a long password does not stick.
    for (const QString& password : passwords) {
        window.setPasswordText(password.toStdU16String());
        const QFont chosen = box->font();
        const int size = QFontInfo(chosen).pixelSize();
        // Both sides go through QFontInfo, so if the system substitutes another family, it does so
        // on both and the comparison still holds.
        QCOMPARE(QFontInfo(chosen).family(), QFontInfo(defaultFont).family());
        QVERIFY2(size <= defaultSize, qPrintable(password));
        QVERIFY2(showsWhole(box), qPrintable(password));
        // Only the two passwords of eight characters must keep the full size; for the long ones
        // either outcome is accepted as long as the text shows whole.
        if (password.size() == 8)
            QCOMPARE(size, defaultSize);
        // Shows that the chosen size is the largest that fits. If the box settled on 9 pixels, the
        // text is laid out at 10 and must no longer show whole. At the default size there is
        // nothing larger to try.
        if (size < defaultSize) {
            QFont larger = chosen;
            larger.setPixelSize(size + 1);
            box->setFont(larger);
            QVERIFY2(!showsWhole(box), "a larger size would have fitted");
            // Puts the box's own choice back, so that the next password does not start from the
            // size forced on it here.
            box->setFont(chosen);
        }
    }

    // Shrinking must stay with the password box; a font set on the window instead would be
    // inherited by its other children and show up here.
    for (QWidget* widget : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (widget != box)
            QVERIFY2(widget->font() == QApplication::font(), qPrintable(widget->objectName()));
    }
}

void TestQtMainWindow::shortPasswordDrawnInDialogFont()
{
    QVERIFY(showActive(m_window.get()));
    auto* box = control<PasswordEdit>("txtPass");
    const QString password = QStringLiteral("Secejigu");
    m_window->setPasswordText(password.toStdU16String());

    // The ink on screen is as tall as the same text drawn in the dialog font, and taller than in the
    // size that holds the longest passwords.
    const auto inkHeight = [](const QImage& image) {
        // Starting values for an image without ink: nothing moves them, and one 40 pixels high
        // gives -1 - 40 + 1 = -40, which can never equal the height of real text.
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Only pixels in the darker half count, so the pale edges left by font smoothing
                // do not add a row.
                if (qGray(image.pixel(x, y)) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Both end rows count: ink from row 12 to row 20 is 9 high.
        return bottom - top + 1;
    };
    const auto drawn = [&](const QFont& font) {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The point given is the start of the baseline, so with y at 30 the image leaves 30 rows
        // for the letters above it and 10 for what hangs below.
        painter.drawText(QPointF(4, 30), password);
        return image;
    };
    QTRY_VERIFY(!box->grab(box->contentsRect()).isNull());
    // Only the inside of the frame is grabbed, as a dark frame line would count as ink and stretch
    // the height to that of the box.
    const int onScreen = inkHeight(box->grab(box->contentsRect()).toImage());
    // Only heights are compared, so it does not matter that the text stands at a different place
    // in the two images.
    QCOMPARE(onScreen, inkHeight(drawn(dialogFont())));
    QFont small = dialogFont();
    small.setPixelSize(8);
    QVERIFY(onScreen > inkHeight(drawn(small)));
}

void TestQtMainWindow::tabOrder_data()
{
    QTest::addColumn<bool>("lengthInputShown");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("order");

    // The walk starts on cmdGen, so the list begins with the control after it and ends with cmdGen
    // itself, a full round.
    const QStringList forward{QStringLiteral("cmdQuit"),   QStringLiteral("txtdlin"),
                              QStringLiteral("txtPass"),   QStringLiteral("chkRandomDlina"),
                              QStringLiteral("cmdPrint"),  QStringLiteral("chkBlag"),
                              QStringLiteral("lblClear"),  QStringLiteral("cmdSave"),
                              QStringLiteral("Комманда1"), QStringLiteral("cmdGen")};
    // Reversed without its last name, cmdGen, which is then added at the end again: backwards the
    // round runs from Комманда1 through cmdQuit and also closes on cmdGen.
    QStringList backward(forward.rbegin() + 1, forward.rend());
    backward << QStringLiteral("cmdGen");
    QStringList hiddenForward = forward;
    hiddenForward.removeAll(QStringLiteral("txtdlin"));
    QStringList hiddenBackward = backward;
    hiddenBackward.removeAll(QStringLiteral("txtdlin"));

    QTest::newRow("Tab") << true << int(Qt::Key_Tab) << forward;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, and not as Tab with a modifier.
    QTest::newRow("Shift+Tab") << true << int(Qt::Key_Backtab) << backward;
    QTest::newRow("Tab, length input hidden") << false << int(Qt::Key_Tab) << hiddenForward;
    QTest::newRow("Shift+Tab, length input hidden") << false << int(Qt::Key_Backtab) << hiddenBackward;
}

void TestQtMainWindow::tabOrder()
{
    QFETCH(bool, lengthInputShown);
    QFETCH(int, key);
    QFETCH(QStringList, order);

    QVERIFY(showActive(m_window.get()));
    m_window->setLengthInputVisible(lengthInputShown);
    // The expected orders hold only from this starting point, and hiding the length input must not
    // have moved the focus.
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>("cmdGen"));
    // As many steps as there are names, so a hidden control that still took the focus, or one that
    // was skipped, shifts the rest of the list.
    QCOMPARE(focusWalk(Qt::Key(key), order.size()), order);
    QVERIFY(m_events->calls.empty());
}

void TestQtMainWindow::keys_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("reported");

    const QStringList generate{QStringLiteral("generate")};
    const QStringList quit{QStringLiteral("quit")};
    QTest::newRow("Enter in the length box") << "txtdlin" << int(Qt::Key_Return) << generate;
    // The keypad's Enter has a key code of its own, so handling Key_Return alone would miss it.
    QTest::newRow("keypad Enter in the length box") << "txtdlin" << int(Qt::Key_Enter) << generate;
    QTest::newRow("Enter in the password box") << "txtPass" << int(Qt::Key_Return) << generate;
    QTest::newRow("Enter on a check box") << "chkBlag" << int(Qt::Key_Return) << generate;
    QTest::newRow("Enter on the generate button") << "cmdGen" << int(Qt::Key_Return) << generate;
    // Here the focused button answers and not the default one; the list must hold "print" alone,
    // with no "generate" beside it.
    QTest::newRow("Enter on a focused button takes it")
        << "cmdPrint" << int(Qt::Key_Return) << QStringList{QStringLiteral("print")};
    // A QDialog left to itself hides on Esc. Here the key must only report "quit", and the test
    // checks that the window is still visible afterwards.
    QTest::newRow("Esc on the generate button") << "cmdGen" << int(Qt::Key_Escape) << quit;
    QTest::newRow("Esc in the length box") << "txtdlin" << int(Qt::Key_Escape) << quit;
    QTest::newRow("Esc in the password box") << "txtPass" << int(Qt::Key_Escape) << quit;
    QTest::newRow("Esc on a check box") << "chkRandomDlina" << int(Qt::Key_Escape) << quit;
    QTest::newRow("Esc on the save button") << "cmdSave" << int(Qt::Key_Escape) << quit;
}

void TestQtMainWindow::keys()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(QStringList, reported);

    QVERIFY(showActive(m_window.get()));
    auto* widget = child<QWidget>(m_window.get(), focused);
    widget->setFocus();
    // Without this, a control that refuses the focus would make the row test the wrong starting
    // place.
    QCOMPARE(QApplication::focusWidget(), widget);
    QTest::keyClick(widget, Qt::Key(key));
    QCOMPARE(callsOf(m_events->calls), reported);
    // Only program end closes the window, so that the save dialog goes with it.
    QVERIFY(m_window->isVisible());
}

void TestQtMainWindow::closeRequestQuits()
{
    QVERIFY(showActive(m_window.get()));
    // As the window system sends it when the user closes the window from outside.
    QCloseEvent request;
    // Sent to the native window's handle and not to the widget, so it takes the same way in as a
    // request from outside. sendEvent returns only once it is handled, so the report can be
    // checked at once.
    QCoreApplication::sendEvent(m_window->windowHandle(), &request);
    QCOMPARE(callsOf(m_events->calls), QStringList{QStringLiteral("quit")});
    QVERIFY(m_window->isVisible());
}

void TestQtMainWindow::copyReachesItsEvent_data()
{
    QTest::addColumn<QString>("way");

    QTest::newRow("Ctrl+C") << "Ctrl+C";
    QTest::newRow("Ctrl+Insert") << "Ctrl+Insert";
    QTest::newRow("the context menu's Copy") << "menu";
}

void TestQtMainWindow::copyReachesItsEvent()
{
    QFETCH(QString, way);

    QVERIFY(showActive(m_window.get()));
    auto* box = control<PasswordEdit>("txtPass");
    m_window->setPasswordText(u"Rererere");
    // A known text to compare with at the end; any copy made by the box itself would replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);

    if (way == QStringLiteral("Ctrl+C")) {
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    } else if (way == QStringLiteral("Ctrl+Insert")) {
        QTest::keyClick(box, Qt::Key_Insert, Qt::ControlModifier);
    } else {
        const QPoint inside = box->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, inside, box->mapToGlobal(inside));
        // The box has to open its menu without waiting for it to close, because the lines that
        // find and use the menu run only after this call returns.
        QCoreApplication::sendEvent(box, &request);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        // Found by object name, so the test does not depend on the wording of the entry or on its
        // language.
        auto* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
        QVERIFY(copy != nullptr);
        QVERIFY(copy->isEnabled());
        copy->trigger();
        // An open popup would go on taking the mouse and keyboard input meant for the next row's
        // window.
        menu->close();
    }
    QCOMPARE(callsOf(m_events->calls), QStringList{QStringLiteral("copy")});
    // The box copies nothing itself: what goes to the clipboard is the program's to decide.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // Copying leaves the selection as it was, so the program can still ask the window for it after
    // the event.
    QCOMPARE(tamberly::qt(m_window->selectedPasswordText()), QStringLiteral("Rererere"));
}

void TestQtMainWindow::selecting_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("selected");

    QTest::newRow("Ctrl+A") << "Ctrl+A"
                            << "Rere-rer";
    QTest::newRow("Shift+Right twice from the start") << "Shift+Right"
                                                      << "Re";
    // A new password leaves the caret behind its last character, so Shift+Home from there covers
    // the whole text.
    QTest::newRow("Shift+Home from the caret after a new password") << "Shift+Home"
                                                                    << "Rere-rer";
    QTest::newRow("Right after Ctrl+A drops the selection") << "Right"
                                                            << "";
    // From the edge at 1 to the edge at 4 of "Rere-rer" lie the characters 1, 2 and 3.
    QTest::newRow("a mouse drag over three characters") << "drag"
                                                        << "ere";
    // The cursor stands at 8 after the new password and the click lands at 4, so characters 4 to 7
    // are selected, the dash included.
    QTest::newRow("Shift+click extends from the cursor") << "Shift+click"
                                                         << "-rer";
}

void TestQtMainWindow::selecting()
{
    QFETCH(QString, gesture);
    QFETCH(QString, selected);

    QVERIFY(showActive(m_window.get()));
    auto* box = control<PasswordEdit>("txtPass");
    m_window->setPasswordText(u"Rere-rer");
    box->setFocus();
    // Between two characters.
    const auto edge = [box](int index) { return box->cursorRect(index).center().toPoint(); };

    if (gesture == QStringLiteral("Ctrl+A")) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else if (gesture == QStringLiteral("Shift+Right")) {
        // The caret starts at the end, so it has to be brought to the front without Shift before
        // the two steps that select.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    } else if (gesture == QStringLiteral("Shift+Home")) {
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    } else if (gesture == QStringLiteral("Right")) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Right);
    } else if (gesture == QStringLiteral("drag")) {
        QTest::mousePress(box, Qt::LeftButton, {}, edge(1));
        // A move is caused by no button, hence NoButton, but the left one is listed as held down;
        // that is what tells a drag from a pointer merely passing over.
        QMouseEvent move(QEvent::MouseMove, edge(4), box->mapToGlobal(edge(4)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(box, &move);
        QTest::mouseRelease(box, Qt::LeftButton, {}, edge(4));
    } else {
        QTest::mouseClick(box, Qt::LeftButton, Qt::ShiftModifier, edge(4));
    }
    // The window's getter and the box are asked separately, since the program reads the selection
    // through the window.
    QCOMPARE(tamberly::qt(m_window->selectedPasswordText()), selected);
    QCOMPARE(qt(box->selectedPassword()), selected);
    QVERIFY(m_events->calls.empty());
}

void TestQtMainWindow::buttonsReachTheirEvents_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("event");

    QTest::newRow("cmdGen") << "cmdGen"
                            << "generate";
    QTest::newRow("cmdQuit") << "cmdQuit"
                             << "quit";
    QTest::newRow("cmdPrint") << "cmdPrint"
                              << "print";
    QTest::newRow("lblClear") << "lblClear"
                              << "clear";
    QTest::newRow("cmdSave") << "cmdSave"
                             << "save";
    QTest::newRow("Комманда1") << "Комманда1"
                               << "about";
}

void TestQtMainWindow::buttonsReachTheirEvents()
{
    QFETCH(QString, button);
    QFETCH(QString, event);

    QVERIFY(showActive(m_window.get()));
    QTest::mouseClick(child<QPushButton>(m_window.get(), button), Qt::LeftButton);
    // The whole list is compared, so a button that reports twice, or reports a second event
    // besides its own, fails.
    QCOMPARE(callsOf(m_events->calls), QStringList{event});
}

void TestQtMainWindow::timerTicksOnlyOnceEventsAreSet()
{
    RecordingMainWindowEvents events;
    // A window of its own, because init has already given m_window its events and so started its
    // timer.
    QtMainWindow window;
    auto* timer = child<QTimer>(&window, QStringLiteral("tmrEd"));
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QCOMPARE(timer->interval(), 1);
    QVERIFY(!timer->isSingleShot());
    // Until then a tick would have nowhere to go.
    QVERIFY(!timer->isActive());

    window.setEvents(events);
    QVERIFY(timer->isActive());
    // Ticks are delivered only while the event loop runs, and QTRY_VERIFY keeps it running as it
    // waits. More than five of them show that the timer repeats.
    QTRY_VERIFY(events.ticks > 5);
    QVERIFY(events.calls.empty());
}

void TestQtMainWindow::caption_data()
{
    QTest::addColumn<QString>("caption");

    QTest::newRow("with a user name") << QStringLiteral("Генератор паролей для пользователя:   Иван");
    QTest::newRow("trailing blanks kept") << QStringLiteral("Генератор паролей для пользователя:   ");
}

void TestQtMainWindow::caption()
{
    QFETCH(QString, caption);
    QVERIFY(showActive(m_window.get()));
    m_window->setCaption(caption.toStdU16String());
    QCOMPARE(m_window->windowTitle(), caption);
    // The native window's title is checked too, as that is the one the title bar shows; its handle
    // exists only once the window has been shown.
    QCOMPARE(m_window->windowHandle()->title(), caption);
}

void TestQtMainWindow::lengthText_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("empty") << QString();
    QTest::newRow("digits") << QStringLiteral("254");
    QTest::newRow("blanks kept") << QStringLiteral(" 1 2 ");
    QTest::newRow("not a number") << QStringLiteral("восемь");
    // Past QLineEdit's default limit of 32767 characters.
    QTest::newRow("no length limit") << QString(40000, u'9');
}

void TestQtMainWindow::lengthText()
{
    QFETCH(QString, typed);
    // QLineEdit cuts a text set on it to its maximum length, so with the default limit the row of
    // 40000 characters would come back shortened.
    control<QLineEdit>("txtdlin")->setText(typed);
    // The text must come back as typed, with no trimming and no check that it is a number.
    QCOMPARE(QString::fromStdU16String(m_window->lengthText()), typed);
}

void TestQtMainWindow::checkValues_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("value");

    QTest::newRow("random length unchecked") << "chkRandomDlina" << int(Qt::Unchecked) << 0;
    QTest::newRow("random length checked") << "chkRandomDlina" << int(Qt::Checked) << 1;
    // The expected values are not Qt's own: in Qt::CheckState a partly checked box is 1 and a
    // checked one 2, while here checked is 1 and grayed 2. The getters have to translate and
    // cannot just cast.
    QTest::newRow("random length grayed") << "chkRandomDlina" << int(Qt::PartiallyChecked) << 2;
    QTest::newRow("euphony unchecked") << "chkBlag" << int(Qt::Unchecked) << 0;
    QTest::newRow("euphony checked") << "chkBlag" << int(Qt::Checked) << 1;
    QTest::newRow("euphony grayed") << "chkBlag" << int(Qt::PartiallyChecked) << 2;
}

void TestQtMainWindow::checkValues()
{
    QFETCH(QString, box);
    QFETCH(int, state);
    QFETCH(int, value);

    // The other box is set the other way, so that each getter is seen to read its own box.
    const bool random = box == QStringLiteral("chkRandomDlina");
    auto* other = control<QCheckBox>(random ? "chkBlag" : "chkRandomDlina");
    // For a checked box the other is unchecked and must read 0; for an unchecked or grayed one the
    // other is checked and must read 1.
    other->setCheckState(state == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    child<QCheckBox>(m_window.get(), box)->setCheckState(Qt::CheckState(state));
    QCOMPARE(int(random ? m_window->randomLengthValue() : m_window->euphonyValue()), value);
    QCOMPARE(int(random ? m_window->euphonyValue() : m_window->randomLengthValue()),
             state == Qt::Checked ? 0 : 1);
}

void TestQtMainWindow::passwordText_data()
{
    QTest::addColumn<QString>("password");

    QTest::newRow("empty") << QString();
    QTest::newRow("euphonious") << QStringLiteral("Rererere");
    QTest::newRow("mixed signs") << QStringLiteral("-+Qq09");
    QTest::newRow("longest") << QString(254, u'+');
}

void TestQtMainWindow::passwordText()
{
    QFETCH(QString, password);
    // Something has to be there to replace: otherwise the empty row would pass even if setting an
    // empty password did nothing, and a setter that appended would go unnoticed.
    m_window->setPasswordText(u"stale");
    m_window->setPasswordText(password.toStdU16String());
    QCOMPARE(qt(control<PasswordEdit>("txtPass")->password()), password);
    QCOMPARE(tamberly::qt(m_window->passwordText()), password);
}

void TestQtMainWindow::accessibleText_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("selectAll");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("euphonious") << QStringLiteral("Rererere") << false;
    QTest::newRow("longest, all selected") << QString(254, u'+') << true;
}

void TestQtMainWindow::accessibleText()
{
    QFETCH(QString, password);
    QFETCH(bool, selectAll);

    QVERIFY(showActive(m_window.get()));
    auto* box = control<PasswordEdit>("txtPass");
    m_window->setPasswordText(u"stale");
    m_window->setPasswordText(password.toStdU16String());
    if (selectAll) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    }
    // What a screen reader reads of the box: its name, its text, that it is read-only, the selection.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Ваш пароль:"));
    // The password is read out in full and not masked, since hearing it is how a user of a screen
    // reader learns it.
    QCOMPARE(accessible->text(QAccessible::Value), password);
    QVERIFY(accessible->state().readOnly);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), int(password.size()));
    QCOMPARE(text->text(0, text->characterCount()), password);
    // With nothing selected the count must be 0; an empty selection at the caret may not be
    // offered as one.
    QCOMPARE(text->selectionCount(), selectAll ? 1 : 0);
    if (selectAll) {
        // Starting from -1 makes the check fail if selection() leaves either value untouched.
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 0);
        // The end is the place behind the last selected character, 254 for the longest password
        // and not 253.
        QCOMPARE(end, int(password.size()));
    }
}

void TestQtMainWindow::accessibleCaretMoves_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("caret"); // where the key leaves the caret, and where its caret-moved event puts it

    QTest::newRow("right arrow") << 0 << int(Qt::Key_Right) << false << 1;
    QTest::newRow("left arrow") << 5 << int(Qt::Key_Left) << false << 4;
    QTest::newRow("end") << 2 << int(Qt::Key_End) << false << 8;
    QTest::newRow("shift+right, selecting") << 3 << int(Qt::Key_Right) << true << 4;
    // The caret stays, and the reader hears where it is, as after any key that places it.
    QTest::newRow("left at the start stays") << 0 << int(Qt::Key_Left) << false << 0;
    QTest::newRow("home at the start stays") << 0 << int(Qt::Key_Home) << false << 0;
    QTest::newRow("end at the end stays") << 8 << int(Qt::Key_End) << false << 8;
}

void TestQtMainWindow::accessibleCaretMoves()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(int, caret);

    QVERIFY(showActive(m_window.get()));
    auto* box = control<PasswordEdit>("txtPass");
    m_window->setPasswordText(u"Rererere");
    box->setFocus();
    // Both ends at the same place put the caret there with nothing selected. It is done before the
    // recording starts, so its own events are not counted.
    box->setSelection(start, start);
    {
        // Listening begins and ends with this block. The constructor empties the shared list, and
        // the list outlives the recorder, so it can be read below without later events being added
        // to it.
        const RecordedAccessibility recorded;
        QTest::keyClick(box, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
    }

    QCOMPARE(box->cursorPosition(), caret);
    QList<int> moves;
    QList<int> selections;
    // The recorder keeps only two kinds of event, so whatever is not a caret move here is a change
    // of selection.
    for (const CursorEvent& event : recordedCursorEvents())
        (event.type == QAccessible::TextCaretMoved ? moves : selections).append(event.cursor);
    // The selection changed event tells where the cursor is as well; the reader follows the caret
    // only by its own event.
    QCOMPARE(selections, QList<int>{box->cursorPosition()});
    // One move and no more, also where the caret stays put: a missing event would leave the reader
    // silent, a second one would make it speak twice.
    QCOMPARE(moves, QList<int>{caret});
}

void TestQtMainWindow::accessibleOffsetAtPoint_data()
{
    // Where the point is on each axis: 0 on the third character, negative that far before the box's
    // left or top edge, positive that far past its right or bottom edge.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("offset"); // -1: no character there

    QTest::newRow("left of the box") << QPoint(-5, 0) << -1;
    QTest::newRow("above the box") << QPoint(0, -5) << -1;
    QTest::newRow("right of the box") << QPoint(5, 0) << -1;
    QTest::newRow("below the box") << QPoint(0, 5) << -1;
    // A zero on both axes changes nothing, so the point stays on the third character, whose offset
    // counted from 0 is 2.
    QTest::newRow("on the third character") << QPoint() << 2;
}

void TestQtMainWindow::accessibleOffsetAtPoint()
{
    QFETCH(QPoint, point);
    QFETCH(int, offset);

    QVERIFY(showActive(m_window.get()));
    auto* box = control<PasswordEdit>("txtPass");
    m_window->setPasswordText(u"Rererere");
    // The cursor's place 2 is the left edge of the third character; one pixel to the right moves
    // the point off the border between the two and into that character.
    QPoint at = box->cursorRect(2).toRect().center() + QPoint(1, 0);
    // Only the named axis is moved and the other stays on the character, so each row leaves the
    // box on one side only. For a box 300 wide, 5 gives x = 305 and -5 gives x = -5.
    if (point.x() != 0)
        at.setX(point.x() < 0 ? point.x() : box->width() + point.x());
    if (point.y() != 0)
        at.setY(point.y() < 0 ? point.y() : box->height() + point.y());
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(box)->textInterface();
    QVERIFY(text);
    // The accessibility interface expects screen coordinates, so the point in the box has to be
    // mapped first.
    QCOMPARE(text->offsetAtPoint(box->mapToGlobal(at)), offset);
}

void TestQtMainWindow::lengthInputVisibility_data()
{
    QTest::addColumn<bool>("visible");

    QTest::newRow("hidden") << false;
    QTest::newRow("shown again") << true;
}

void TestQtMainWindow::lengthInputVisibility()
{
    QFETCH(bool, visible);
    QVERIFY(showActive(m_window.get()));
    // A length other than the starting "8", so that a box reset to its default while hidden would
    // be noticed.
    control<QLineEdit>("txtdlin")->setText(QStringLiteral("17"));
    // Set to the opposite first, so that either row makes a real change; asking a visible input to
    // be visible would prove nothing.
    m_window->setLengthInputVisible(!visible);
    m_window->setLengthInputVisible(visible);

    for (const char* name : {"txtdlin", "lblMax", "lblLong"})
        QCOMPARE(control<QWidget>(name)->isVisible(), visible);
    // Only the length box and its two labels may come and go; the other nine controls stay visible
    // in both rows.
    for (const char* name : {"cmdGen", "cmdQuit", "txtPass", "chkRandomDlina", "cmdPrint", "chkBlag",
                             "lblClear", "cmdSave", "Комманда1"})
        QVERIFY2(control<QWidget>(name)->isVisible(), name);
    QCOMPARE(QString::fromStdU16String(m_window->lengthText()), QStringLiteral("17"));
}

// Supplies main() with a QApplication, which the widgets need. The class is defined in a source
// file and not in a header, so its moc output has to be included after it.
QTEST_MAIN(TestQtMainWindow)
#include "test_main_window_view.moc"
