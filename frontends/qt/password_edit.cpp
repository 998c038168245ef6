// The Qt password box's widget: selection and copying kept off the PRIMARY selection.

#include "password_edit.h"

#include "bridge_messages.h"
#include "password_edit_accessible.h"
#include "qt_text.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QtMath>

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
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(accessible);
    // The frame of Qt's own text boxes. The box fills only what lies inside it: a filled background
    // would reach past the frame's edge at fractional scales.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_layout.setTextOption(boxOption());
    m_layout.setCacheEnabled(true);
    layOut();
}

void PasswordEdit::setPassword(std::u16string_view text)
{
    if (QAccessible::isActive() && !m_text.empty()) {
        QAccessibleTextRemoveEvent removed(this, 0, m_shown);
        QAccessible::updateAccessibility(&removed);
    }
    // The layout lets go of the old text before its buffer is wiped and refilled.
    m_layout.clearLayout();
    m_layout.setText(QString());
    m_shown = QString();
    m_text = text;
    m_shown = qtOver(m_text.text());
    // The caret after the text, as a line edit leaves it: Home then takes it, and a screen reader's
    // voice, to the first character.
    m_anchor = m_position = int(m_text.size());
    m_atLineEnd = false;
    layOut();
    if (QAccessible::isActive() && !m_text.empty()) {
        QAccessibleTextInsertEvent inserted(this, 0, m_shown);
        QAccessible::updateAccessibility(&inserted);
    }
    // A screen reader keeps the old caret otherwise, and the next key would speak from there.
    tellCaretAndSelection(true);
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

void PasswordEdit::setSelection(int anchor, int position)
{
    select(anchor, position, false);
}

void PasswordEdit::select(int anchor, int position, bool atLineEnd, bool byKey)
{
    const int size = int(m_text.size());
    const int before = m_position;
    m_anchor = qBound(0, anchor, size);
    m_position = qBound(0, position, size);
    m_atLineEnd = atLineEnd && startsWrappedLine(m_position);
    restartBlink();
    update();
    tellCaretAndSelection(byKey || m_position != before);
}

void PasswordEdit::tellCaretAndSelection(bool caretMoved)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleTextSelectionEvent selected(this, selectionStart(), selectionEnd());
    selected.setCursorPosition(m_position);
    QAccessible::updateAccessibility(&selected);
    // The bus tells a screen reader of a caret move only from this event, not from the selection's.
    if (caretMoved) {
        QAccessibleTextCursorEvent moved(this, m_position);
        QAccessible::updateAccessibility(&moved);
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

void PasswordEdit::layOut()
{
    m_layout.setFont(font());
    m_layout.setText(m_shown);
    layOutLines(m_layout, textArea().width());
    // The lines may break elsewhere now.
    m_atLineEnd = m_atLineEnd && startsWrappedLine(m_position);
    update();
}

bool PasswordEdit::startsWrappedLine(int position) const
{
    // Only a position that ends a line and starts the next one has two places.
    const QTextLine line = m_layout.lineForTextPosition(position);
    return line.isValid() && line.lineNumber() > 0 && line.textStart() == position;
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

QTextLine PasswordEdit::caretLine() const
{
    return m_layout.lineForTextPosition(m_atLineEnd ? m_position - 1 : m_position);
}

QRectF PasswordEdit::caretRect() const
{
    const QTextLine line = caretLine();
    if (!m_atLineEnd || !line.isValid())
        return cursorRect(m_position);
    const QPointF origin = textArea().topLeft();
    return QRectF(origin.x() + line.cursorToX(m_position), origin.y() + line.y(), 1, line.height());
}

QVariant PasswordEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Nothing else is answered: the text goes nowhere but to the screen and the screen reader.
    if (query == Qt::ImCursorRectangle)
        return caretRect().toAlignedRect();
    return QFrame::inputMethodQuery(query);
}

int PasswordEdit::positionAt(const QPointF& point, bool* atLineEnd) const
{
    const QPointF at = point - textArea().topLeft();
    const int lines = m_layout.lineCount();
    if (atLineEnd)
        *atLineEnd = false;
    if (lines == 0)
        return 0;
    int number = 0;
    while (number + 1 < lines && at.y() >= m_layout.lineAt(number + 1).y())
        ++number;
    const QTextLine line = m_layout.lineAt(number);
    const int position = line.xToCursor(at.x());
    if (atLineEnd)
        *atLineEnd = position == line.textStart() + line.textLength();
    return position;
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
        QPainter painter(this);
        painter.setClipRect(contentsRect());
        painter.fillRect(contentsRect(), palette().brush(QPalette::Base));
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
            painter.fillRect(caretRect(), palette().brush(QPalette::Text));
    }
    QFrame::paintEvent(event);
}

void PasswordEdit::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layOut();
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
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
        return;
    }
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
