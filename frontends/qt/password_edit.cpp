// The Qt password box's widget: selection and copying kept off the PRIMARY selection.

#include "password_edit.h"

#include "bridge_messages.h"
#include "password_edit_accessible.h"
#include "password_edit_keys.h"
#include "qt_text.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QtMath>

#include <optional>

namespace tamberly {

namespace {

// Shared by the box's own layout and the trial one in fitsWhole, so that both break lines alike
// and the measurement holds for what is drawn.
QTextOption boxOption()
{
    // Breaking only after a "-" could leave part of a line empty; breaking anywhere fills every line.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    return option;
}

// Lays the text out in lines of the given width, the way a text document lays out a block: leading
// included, a negative leading taken off whole pixels. Returns the height of the lines.
qreal layOutLines(QTextLayout& layout, qreal width)
{
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout.endLayout();
    return height;
}

} // namespace

PasswordEdit::PasswordEdit(QWidget* parent) : QFrame(parent)
{
    // A static local, so the accessibility factory is installed once, with the first box, however
    // many are made.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(accessible);
    // The frame of Qt's own text boxes.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_layout.setTextOption(boxOption());
    // Qt normally drops most of its layout data after endLayout; the cache keeps it for the
    // repaints that each cursor blink causes.
    m_layout.setCacheEnabled(true);
    layOut();
}

// Replaces the text in a fixed order: report the removal, detach layout and m_shown, change the
// buffer, attach them again, lay out, report the insertion, then wipe what was left behind. The
// font is left alone; showPassword picks it afterwards.
void PasswordEdit::setPassword(std::u16string_view text)
{
    if (QAccessible::isActive() && !m_text.empty()) {
        // Sent first, while m_shown still holds the characters being removed.
        QAccessibleTextRemoveEvent removed(this, 0, m_shown);
        QAccessible::updateAccessibility(&removed);
    }
    // The layout lets go of the old text before its buffer is wiped and refilled.
    m_layout.clearLayout();
    m_layout.setText(QString());
    m_shown = QString();
    m_text = text;
    m_shown = qtOver(m_text.text());
    // The old positions could lie beyond the end of a shorter text. They are set directly, so no
    // selection event goes out.
    m_anchor = m_position = 0;
    layOut();
    if (QAccessible::isActive() && !m_text.empty()) {
        QAccessibleTextInsertEvent inserted(this, 0, m_shown);
        QAccessible::updateAccessibility(&inserted);
    }
    // What the bridge sent of the old text is kept by its bus library.
    if (QAccessible::isActive())
        wipeKeptBusMessages();
    // Shaping and drawing the old text went through buffers on the stack.
    wipeUnusedStack();
}

// The view owns no characters, so it has to be used or copied before the next setPassword. With
// nothing selected it is empty.
std::u16string_view PasswordEdit::selectedPassword() const
{
    return m_text.text().substr(std::size_t(selectionStart()),
                                std::size_t(selectionEnd() - selectionStart()));
}

// Keys, mouse and menu all change the selection through here. Both ends are clamped to the text:
// with 12 characters, setSelection(3, 40) leaves the anchor at 3 and the cursor at 12.
void PasswordEdit::setSelection(int anchor, int position)
{
    const int size = int(m_text.size());
    // Kept to tell whether the cursor moved: selecting all with the cursor already at the end
    // reports the selection alone.
    const int before = m_position;
    m_anchor = qBound(0, anchor, size);
    m_position = qBound(0, position, size);
    restartBlink();
    update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selected(this, selectionStart(), selectionEnd());
        selected.setCursorPosition(m_position);
        QAccessible::updateAccessibility(&selected);
        // The bus tells a screen reader of a caret move only from this event, not from the selection's.
        if (m_position != before) {
            QAccessibleTextCursorEvent moved(this, m_position);
            QAccessible::updateAccessibility(&moved);
        }
    }
}

// Layout, drawing and hit testing all start from this rectangle; if one of them used another,
// clicks would land beside the characters shown.
QRectF PasswordEdit::textArea() const
{
    return QRectF(contentsRect()).adjusted(Margin, Margin, -Margin, -Margin);
}

// Measures with a layout of its own, so trying a font leaves the shown text untouched. The width
// already lacks the margins, while for the height they are added back to the lines; an exact fit
// counts as fitting.
bool PasswordEdit::fitsWhole(const QFont& font, std::u16string_view text) const
{
    QTextLayout trial(qtOver(text), font, const_cast<PasswordEdit*>(this));
    trial.setTextOption(boxOption());
    return layOutLines(trial, textArea().width()) + 2 * Margin <= contentsRect().height();
}

// Rebuilds every line from m_shown and the current font. It has to run after any change of text,
// font or size, as the line breaks depend on all three.
void PasswordEdit::layOut()
{
    m_layout.setFont(font());
    m_layout.setText(m_shown);
    layOutLines(m_layout, textArea().width());
    update();
}

QRectF PasswordEdit::cursorRect(int position) const
{
    const QTextLine line = m_layout.lineForTextPosition(qBound(0, position, int(m_text.size())));
    const QPointF origin = textArea().topLeft();
    // Without a line to ask, the answer is a narrow rectangle at the top left of the text, as high
    // as the font.
    if (!line.isValid())
        return QRectF(origin, QSizeF(1, QFontMetricsF(font()).height()));
    return QRectF(origin.x() + line.cursorToX(position), origin.y() + line.y(), 1, line.height());
}

int PasswordEdit::positionAt(const QPointF& point) const
{
    const QPointF at = point - textArea().topLeft();
    const int lines = m_layout.lineCount();
    if (lines == 0)
        return 0;
    int number = 0;
    while (number + 1 < lines && at.y() >= m_layout.lineAt(number + 1).y())
        ++number;
    return m_layout.lineAt(number).xToCursor(at.x());
}

int PasswordEdit::lineMove(int position, int lines) const
{
    const QTextLine line = m_layout.lineForTextPosition(position);
    if (!line.isValid())
        return -1;
    const int target = line.lineNumber() + lines;
    if (target < 0 || target >= m_layout.lineCount())
        return -1;
    return m_layout.lineAt(target).xToCursor(line.cursorToX(position));
}

// Without keepAnchor both ends meet at the position, which drops the selection.
void PasswordEdit::moveTo(int position, bool keepAnchor)
{
    setSelection(keepAnchor ? m_anchor : position, position);
}

void PasswordEdit::selectWordAt(int position)
{
    // The word the character at the position belongs to, as Qt's own box takes it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, m_shown);
    finder.setPosition(position);
    // In "ab cd", position 3 starts a word, so the selection is 3 to 5; position 4 is inside it
    // and steps back to 3. A result of -1, with no boundary before, becomes 0.
    const bool startsHere =
        finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem);
    const int start = startsHere ? position : std::max(0, int(finder.toPreviousBoundary()));
    // The search backwards may have moved the finder, so it is put back before looking forwards.
    finder.setPosition(position);
    int end = int(finder.toNextBoundary());
    // There is no boundary after the end of the text: at position 5 of "ab cd" the finder gives
    // -1, and the word ends at 5.
    if (end < 0)
        end = int(m_text.size());
    setSelection(start, end);
}

void PasswordEdit::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The setFont call in showPassword arrives here too, so a new size is laid out without a
    // further call.
    if (event->type() == QEvent::FontChange)
        layOut();
}

void PasswordEdit::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QFrame::paintEvent draws the frame with its
        // own; a widget takes one active painter at a time.
        QPainter painter(this);
        painter.setClipRect(contentsRect());
        QList<QTextLayout::FormatRange> selections;
        if (selectionStart() != selectionEnd()) {
            QTextLayout::FormatRange range;
            range.start = selectionStart();
            range.length = selectionEnd() - selectionStart();
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selections.append(range);
        }
        painter.setPen(palette().color(QPalette::Text));
        m_layout.draw(&painter, textArea().topLeft(), selections);
        if (hasFocus() && m_cursorShown)
            m_layout.drawCursor(&painter, textArea().topLeft(), m_position);
    }
    QFrame::paintEvent(event);
}

void PasswordEdit::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layOut();
}

void PasswordEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        // The box does not touch the clipboard itself; the window passes the request on to the
        // program's copy.
        Q_EMIT copyRequested();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        setSelection(0, int(m_text.size()));
        return;
    }
    const std::optional<CursorKey> key = cursorKey(event);
    if (!key) {
        // Tab, Enter, Esc and the rest: the box takes none of them, the window does.
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    const int size = int(m_text.size());
    // Stays at the cursor unless a case below finds another place.
    int target = m_position;
    switch (key->move) {
    case Move::NextChar:
        // The layout steps by whole cursor positions, so a character made of several UTF-16 units
        // is not split.
        target = m_layout.nextCursorPosition(m_position);
        break;
    case Move::PreviousChar:
        target = m_layout.previousCursorPosition(m_position);
        break;
    case Move::NextWord:
        target = m_layout.nextCursorPosition(m_position, QTextLayout::SkipWords);
        break;
    case Move::PreviousWord:
        target = m_layout.previousCursorPosition(m_position, QTextLayout::SkipWords);
        break;
    case Move::NextLine:
    case Move::PreviousLine: {
        const bool down = key->move == Move::NextLine;
        target = lineMove(m_position, down ? 1 : -1);
        // As in Qt's box: a line up from the first line selects to the start, down from the last to
        // the end; without Shift the cursor stays.
        if (target < 0)
            target = key->keepAnchor ? (down ? size : 0) : m_position;
        break;
    }
    case Move::LineStart:
    case Move::LineEnd: {
        const QTextLine line = m_layout.lineForTextPosition(m_position);
        if (line.isValid())
            target = key->move == Move::LineStart ? line.textStart() : line.textStart() + line.textLength();
        break;
    }
    case Move::Start:
        target = 0;
        break;
    case Move::End:
        target = size;
        break;
    }
    // Also called when the target is the old position: without Shift, a key that cannot move the
    // cursor still drops the selection.
    moveTo(target, key->keepAnchor);
}

void PasswordEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    event->accept();
    // With Shift the old anchor stays and the click extends the selection; otherwise the click
    // sets a new anchor for the drag that may follow.
    moveTo(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
    m_selecting = true;
}

void PasswordEdit::mouseMoveEvent(QMouseEvent* event)
{
    // The button is tested as well as the flag, so a drag whose release never arrived here does
    // not go on selecting.
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    event->accept();
    moveTo(positionAt(event->position()), true);
}

void PasswordEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_selecting = false;
}

void PasswordEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    selectWordAt(positionAt(event->position()));
    // No drag is under way after a double click, so small moves before the button comes up leave
    // the word selected.
    m_selecting = false;
}

void PasswordEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The entries of Qt's own menu for read-only text, in its words; Copy is the program's copy.
    auto* menu = new QMenu(this);
    const auto entry = [](const char* text, QKeySequence::StandardKey key) {
        // The tab puts the shortcut in the menu's right column. It is text only; the keys
        // themselves are handled in keyPressEvent.
        return QCoreApplication::translate("QWidgetTextControl", text) + u'\t' +
               QKeySequence(key).toString(QKeySequence::NativeText);
    };
    QAction* copy = menu->addAction(entry("&Copy", QKeySequence::Copy), this, &PasswordEdit::copyRequested);
    copy->setObjectName(QStringLiteral("edit-copy"));
    copy->setEnabled(selectionStart() != selectionEnd());
    menu->addSeparator();
    QAction* all = menu->addAction(entry("Select All", QKeySequence::SelectAll), this,
                                   [this] { setSelection(0, int(m_text.size())); });
    all->setObjectName(QStringLiteral("select-all"));
    all->setEnabled(!m_text.empty());
    // popup returns at once, so the menu must outlive this method; it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PasswordEdit::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    restartBlink();
}

void PasswordEdit::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    m_blink.stop();
    m_cursorShown = false;
    update();
}

void PasswordEdit::timerEvent(QTimerEvent* event)
{
    // Timers other than the blink timer belong to the base class.
    if (event->timerId() != m_blink.timerId()) {
        QFrame::timerEvent(event);
        return;
    }
    m_cursorShown = !m_cursorShown;
    update();
}

// Shows the cursor at once and begins a new blink period, so it stays visible while it moves. The
// flash time covers a whole cycle: 1000 ms switches the cursor every 500 ms. At zero or less no
// timer runs, and a focused box shows a steady cursor.
void PasswordEdit::restartBlink()
{
    m_cursorShown = hasFocus();
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    update();
}

} // namespace tamberly
