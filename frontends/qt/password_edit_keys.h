// The keys the Qt password box moves its cursor and selection with, and the move each one makes.

#pragma once

#include <QKeySequence>

#include <optional>

class QKeyEvent;

namespace tamberly {

// What a cursor key does to the cursor.
enum class Move {
    NextChar,
    PreviousChar,
    NextWord,
    PreviousWord,
    NextLine,
    PreviousLine,
    LineStart,
    LineEnd,
    Start,
    End
};

struct CursorKey
{
    QKeySequence::StandardKey key;
    Move move;
    bool keepAnchor;
};

// The move the key event makes, if it is one of the cursor keys.
std::optional<CursorKey> cursorKey(QKeyEvent* event);

} // namespace tamberly
