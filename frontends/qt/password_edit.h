// The Qt password box's widget: selection and copying kept off the PRIMARY selection.

#pragma once

#include "password_edit_keys.h"
#include "secret_text.h"

#include <QBasicTimer>
#include <QFrame>
#include <QString>
#include <QTextLayout>

#include <string_view>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;

namespace tamberly {

// The password box: read-only text the user selects with the mouse or the keys and copies. It keeps
// the password in a buffer of its own in the locked arena and lays it out and paints it from there,
// so no text document, undo stack or layout cache of the toolkit holds a copy that outlives it. Its
// selection is its own too, so nothing reaches X11's PRIMARY selection, and Ctrl+C, Ctrl+Insert and
// its context menu's Copy are reported as a copy request for the program to serve.
class PasswordEdit : public QFrame
{
    Q_OBJECT

public:
    // Blank above, below and beside the text, as a text document leaves by default.
    static constexpr int Margin = 4;

    explicit PasswordEdit(QWidget* parent = nullptr);

    // The old text is wiped before the new one takes its place; the selection is dropped and the
    // caret stands after the new text.
    void setPassword(std::u16string_view text);
    std::u16string_view password() const { return m_text.text(); }
    std::u16string_view selectedPassword() const;
    int selectionStart() const { return std::min(m_anchor, m_position); }
    int selectionEnd() const { return std::max(m_anchor, m_position); }
    int cursorPosition() const { return m_position; }
    void setSelection(int anchor, int position);

    // Whether the text, laid out as the box lays it out, fits in the box whole in this font.
    bool fitsWhole(const QFont& font, std::u16string_view text) const;
    // Where the line of the character at the index is drawn, in the box's coordinates: the text
    // cursor's place before it.
    QRectF cursorRect(int position) const;
    // Where the text cursor stands: before its character, or after the last character of its line
    // when End took it there on a wrapped line.
    QRectF caretRect() const;
    // The position a click at the point puts the text cursor at; atLineEnd, when given, tells whether
    // it stands after the last character of a wrapped line rather than before the next line's first.
    int positionAt(const QPointF& point, bool* atLineEnd = nullptr) const;
    // The area the text is laid out in.
    QRectF textArea() const;
    // The lines the box shows, as laid out for painting.
    const QTextLayout& layout() const { return m_layout; }

    // The menu's place for the Menu key is where the text cursor stands.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    void copyRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void layOut();
    // byKey: a cursor key placed the caret, which a screen reader is told of even where it stays.
    void select(int anchor, int position, bool atLineEnd, bool byKey = false);
    void moveTo(int position, bool keepAnchor, bool atLineEnd = false, bool byKey = false);
    int moveTarget(Move move, bool keepAnchor, bool& atLineEnd) const;
    // The line the text cursor stands on.
    QTextLine caretLine() const;
    int lineMove(int lines, bool& atLineEnd) const;
    void selectAll();
    void restartBlink();
    bool startsWrappedLine(int position) const;
    // Tells a screen reader where the selection is and, when it moved or the text is new, the caret.
    void tellCaretAndSelection(bool caretMoved);

    SecretText m_text;
    // Over m_text's buffer, which never moves: no copy of it.
    QString m_shown;
    QTextLayout m_layout;
    int m_anchor = 0;
    int m_position = 0;
    // A position at the end of a wrapped line is the next line's start too; this says which it is.
    bool m_atLineEnd = false;
    bool m_selecting = false;
    bool m_cursorShown = false;
    QBasicTimer m_blink;
    // Runs for a double click's time after one, so that a third click selects all as well.
    QBasicTimer m_tripleClick;
    QPointF m_tripleClickPoint;
};

} // namespace tamberly
