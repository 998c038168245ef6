// The Qt password box's widget: selection and copying kept off the PRIMARY selection.

#pragma once

#include <QPlainTextEdit>

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;

namespace tamberly {

// The password box: read-only text the user selects with the mouse or the keys and copies. Qt's own
// box offers every selection to X11's PRIMARY selection, where any program reads it, and copies as
// HTML, Markdown and an ODF document besides plain text. This one moves its cursor and selection
// itself, so nothing reaches PRIMARY, and reports Ctrl+C, Ctrl+Insert and its context menu's Copy as
// a copy request for the program to serve.
class PasswordEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PasswordEdit(QWidget* parent = nullptr);

Q_SIGNALS:
    void copyRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_selecting = false;
};

} // namespace tamberly
