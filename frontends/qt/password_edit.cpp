// The Qt password box's widget: selection and copying kept off the PRIMARY selection.

#include "password_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>

#include <optional>

namespace tamberly {

namespace {

struct CursorKey
{
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation operation;
    QTextCursor::MoveMode mode;
};

// The keys Qt's box moves its cursor with. The box shows the whole password, so a page is all of it.
constexpr CursorKey CursorKeys[] = {
    {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToNextPage, QTextCursor::End, QTextCursor::MoveAnchor},
    {QKeySequence::MoveToPreviousPage, QTextCursor::Start, QTextCursor::MoveAnchor},
    {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock, QTextCursor::KeepAnchor},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor},
    {QKeySequence::SelectNextPage, QTextCursor::End, QTextCursor::KeepAnchor},
    {QKeySequence::SelectPreviousPage, QTextCursor::Start, QTextCursor::KeepAnchor},
};

std::optional<CursorKey> cursorKey(QKeyEvent* event)
{
    for (const CursorKey& key : CursorKeys) {
        if (event->matches(key.key))
            return key;
    }
    return std::nullopt;
}

} // namespace

PasswordEdit::PasswordEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void PasswordEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        Q_EMIT copyRequested();
        return;
    }
    QTextCursor cursor = textCursor();
    if (event->matches(QKeySequence::SelectAll)) {
        cursor.select(QTextCursor::Document);
    } else if (const std::optional<CursorKey> key = cursorKey(event)) {
        const bool moved = cursor.movePosition(key->operation, key->mode);
        // As in Qt's box: a line up from the first line selects to the start, down from the last to
        // the end.
        if (!moved && key->mode == QTextCursor::KeepAnchor &&
            (key->operation == QTextCursor::Up || key->operation == QTextCursor::Down))
            cursor.movePosition(key->operation == QTextCursor::Up ? QTextCursor::Start : QTextCursor::End,
                                QTextCursor::KeepAnchor);
        if (key->mode == QTextCursor::MoveAnchor)
            cursor.clearSelection();
    } else {
        // Tab, Enter, Esc and the rest: the box takes none of them, the window does.
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    setTextCursor(cursor);
}

void PasswordEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    event->accept();
    QTextCursor cursor = textCursor();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    cursor.setPosition(cursorForPosition(event->position().toPoint()).position(),
                       extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    m_selecting = true;
}

void PasswordEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    event->accept();
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursorForPosition(event->position().toPoint()).position(), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void PasswordEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_selecting = false;
}

void PasswordEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    QTextCursor cursor = cursorForPosition(event->position().toPoint());
    cursor.select(QTextCursor::WordUnderCursor);
    setTextCursor(cursor);
    m_selecting = false;
}

void PasswordEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    // Its Copy would copy the selection Qt's way; the program's copy takes its place.
    if (auto* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"))) {
        disconnect(copy, &QAction::triggered, nullptr, nullptr);
        connect(copy, &QAction::triggered, this, &PasswordEdit::copyRequested);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace tamberly
