// The keys the Qt password box moves its cursor and selection with, and the move each one makes.

#include "password_edit_keys.h"

#include <QKeyEvent>

namespace tamberly {

namespace {

// The keys Qt's own box moves its cursor with. The box shows the whole password, so a page is all
// of it.
constexpr CursorKey CursorKeys[] = {
    {QKeySequence::MoveToNextChar, Move::NextChar, false},
    {QKeySequence::MoveToPreviousChar, Move::PreviousChar, false},
    {QKeySequence::MoveToNextWord, Move::NextWord, false},
    {QKeySequence::MoveToPreviousWord, Move::PreviousWord, false},
    {QKeySequence::MoveToNextLine, Move::NextLine, false},
    {QKeySequence::MoveToPreviousLine, Move::PreviousLine, false},
    {QKeySequence::MoveToStartOfLine, Move::LineStart, false},
    {QKeySequence::MoveToEndOfLine, Move::LineEnd, false},
    {QKeySequence::MoveToStartOfBlock, Move::Start, false},
    {QKeySequence::MoveToEndOfBlock, Move::End, false},
    {QKeySequence::MoveToStartOfDocument, Move::Start, false},
    {QKeySequence::MoveToEndOfDocument, Move::End, false},
    {QKeySequence::MoveToNextPage, Move::End, false},
    {QKeySequence::MoveToPreviousPage, Move::Start, false},
    {QKeySequence::SelectNextChar, Move::NextChar, true},
    {QKeySequence::SelectPreviousChar, Move::PreviousChar, true},
    {QKeySequence::SelectNextWord, Move::NextWord, true},
    {QKeySequence::SelectPreviousWord, Move::PreviousWord, true},
    {QKeySequence::SelectNextLine, Move::NextLine, true},
    {QKeySequence::SelectPreviousLine, Move::PreviousLine, true},
    {QKeySequence::SelectStartOfLine, Move::LineStart, true},
    {QKeySequence::SelectEndOfLine, Move::LineEnd, true},
    {QKeySequence::SelectStartOfBlock, Move::Start, true},
    {QKeySequence::SelectEndOfBlock, Move::End, true},
    {QKeySequence::SelectStartOfDocument, Move::Start, true},
    {QKeySequence::SelectEndOfDocument, Move::End, true},
    {QKeySequence::SelectNextPage, Move::End, true},
    {QKeySequence::SelectPreviousPage, Move::Start, true},
};

} // namespace

std::optional<CursorKey> cursorKey(QKeyEvent* event)
{
    for (const CursorKey& key : CursorKeys) {
        if (event->matches(key.key))
            return key;
    }
    return std::nullopt;
}

} // namespace tamberly
