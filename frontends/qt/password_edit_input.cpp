// The Qt password box's keys, mouse and context menu: they move the cursor and the selection only.

#include "password_edit.h"

#include "qt_text.h"
#include "texts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <optional>

namespace tamberly {

void PasswordEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        Q_EMIT copyRequested();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        selectAll();
        return;
    }
    const std::optional<CursorKey> key = cursorKey(event);
    if (!key) {
        // Tab, Enter, Esc and the rest: the box takes none of them, the window does.
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    bool atLineEnd = false;
    const int target = moveTarget(key->move, key->keepAnchor, atLineEnd);
    // Home at the start says the first character, as a key that moves the caret does.
    moveTo(target, key->keepAnchor, atLineEnd, true);
}

int PasswordEdit::moveTarget(Move move, bool keepAnchor, bool& atLineEnd) const
{
    // As in Qt's own box, an arrow without Shift first drops a selection at its edge.
    const bool collapses = !keepAnchor && selectionStart() != selectionEnd();
    switch (move) {
    case Move::NextChar:
        return collapses ? selectionEnd() : m_layout.nextCursorPosition(m_position);
    case Move::PreviousChar:
        return collapses ? selectionStart() : m_layout.previousCursorPosition(m_position);
    case Move::NextWord:
        return m_layout.nextCursorPosition(m_position, QTextLayout::SkipWords);
    case Move::PreviousWord:
        return m_layout.previousCursorPosition(m_position, QTextLayout::SkipWords);
    case Move::NextLine:
    case Move::PreviousLine: {
        const bool down = move == Move::NextLine;
        const int target = lineMove(down ? 1 : -1, atLineEnd);
        if (target >= 0)
            return target;
        // As in Qt's box: a line up from the first line selects to the start, down from the last to
        // the end; without Shift the cursor stays.
        atLineEnd = m_atLineEnd;
        return keepAnchor ? (down ? int(m_text.size()) : 0) : m_position;
    }
    case Move::LineStart:
    case Move::LineEnd: {
        const QTextLine line = caretLine();
        if (!line.isValid())
            return m_position;
        // After the line's last character, not before the next line's first, where Home would stay.
        atLineEnd = move == Move::LineEnd;
        return move == Move::LineStart ? line.textStart() : line.textStart() + line.textLength();
    }
    case Move::Start:
        return 0;
    case Move::End:
        return int(m_text.size());
    }
    return m_position;
}

int PasswordEdit::lineMove(int lines, bool& atLineEnd) const
{
    const QTextLine line = caretLine();
    if (!line.isValid())
        return -1;
    const int target = line.lineNumber() + lines;
    if (target < 0 || target >= m_layout.lineCount())
        return -1;
    const QTextLine to = m_layout.lineAt(target);
    const int position = to.xToCursor(line.cursorToX(m_position));
    atLineEnd = position == to.textStart() + to.textLength();
    return position;
}

void PasswordEdit::moveTo(int position, bool keepAnchor, bool atLineEnd, bool byKey)
{
    select(keepAnchor ? m_anchor : position, position, atLineEnd, byKey);
}

void PasswordEdit::selectAll()
{
    setSelection(0, int(m_text.size()));
}

void PasswordEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    event->accept();
    // A third click: the whole password still, as a triple click selects a line in Qt's own box.
    const bool third =
        m_tripleClick.isActive() &&
        (event->position() - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance();
    m_tripleClick.stop();
    if (third) {
        selectAll();
        return;
    }
    bool atLineEnd = false;
    const int position = positionAt(event->position(), &atLineEnd);
    moveTo(position, event->modifiers() & Qt::ShiftModifier, atLineEnd);
    m_selecting = true;
}

void PasswordEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    event->accept();
    bool atLineEnd = false;
    const int position = positionAt(event->position(), &atLineEnd);
    moveTo(position, true, atLineEnd);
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
    // A password has no words: a "-" in it must not split it.
    selectAll();
    m_selecting = false;
    m_tripleClickPoint = event->position();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
}

void PasswordEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The entries of Qt's own menu for read-only text, in the program's words; Copy is the program's
    // copy.
    auto* menu = new QMenu(this);
    const auto entry = [](std::u16string_view text, QKeySequence::StandardKey key) {
        return qt(text) + u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    };
    QAction* copy =
        menu->addAction(entry(texts::CopyMenuItem, QKeySequence::Copy), this, &PasswordEdit::copyRequested);
    copy->setObjectName(QStringLiteral("edit-copy"));
    copy->setEnabled(selectionStart() != selectionEnd());
    menu->addSeparator();
    QAction* all = menu->addAction(entry(texts::SelectAllMenuItem, QKeySequence::SelectAll), this,
                                   [this] { selectAll(); });
    all->setObjectName(QStringLiteral("select-all"));
    all->setEnabled(!m_text.empty());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace tamberly
