// Shift+F10 opens a text box's context menu at its text cursor, as the Menu key does.

#include "menu_key.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tamberly {

namespace {

class ShiftF10Filter final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        auto* box = static_cast<QWidget*>(watched);
        // Where Qt puts the menu for the Menu key.
        const QPoint at = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
        QCoreApplication::sendEvent(box, &request);
        return true;
    }
};

} // namespace

void openMenuWithShiftF10(QWidget* box)
{
    box->installEventFilter(new ShiftF10Filter(box));
}

} // namespace tamberly
