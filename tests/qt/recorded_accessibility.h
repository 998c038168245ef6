// What the Qt widgets tell a screen reader, recorded in place of the bus.

#pragma once

#include <QAccessible>
#include <QGuiApplication>
#include <QList>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace tamberly::testing {

// A text cursor or selection event: its type, the cursor's place and, for a selection, its ends.
struct CursorEvent
{
    QAccessible::Event type;
    int cursor;
    int selectionStart = -1;
    int selectionEnd = -1;

    bool operator==(const CursorEvent&) const = default;
};

inline QList<CursorEvent>& recordedCursorEvents()
{
    static QList<CursorEvent> events;
    return events;
}

// As while a screen reader listens: the widgets send their accessibility events, and the handler
// gets them instead of a bus.
class ListenedAccessibility
{
public:
    explicit ListenedAccessibility(QAccessible::UpdateHandler handler)
        : m_before(QAccessible::installUpdateHandler(handler))
    {
        platform()->setActive(true);
    }
    ~ListenedAccessibility()
    {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(m_before);
    }
    ListenedAccessibility(const ListenedAccessibility&) = delete;
    ListenedAccessibility& operator=(const ListenedAccessibility&) = delete;

private:
    static QPlatformAccessibility* platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }

    QAccessible::UpdateHandler m_before;
};

// The events of the text cursor and the selection, recorded while it lives.
class RecordedAccessibility
{
public:
    RecordedAccessibility() { recordedCursorEvents().clear(); }

private:
    static void record(QAccessibleEvent* event)
    {
        if (event->type() == QAccessible::TextCaretMoved) {
            recordedCursorEvents().append(
                {event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()});
        } else if (event->type() == QAccessible::TextSelectionChanged) {
            auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
            recordedCursorEvents().append({event->type(), selection->cursorPosition(),
                                           selection->selectionStart(), selection->selectionEnd()});
        }
    }

    ListenedAccessibility m_listened{record};
};

} // namespace tamberly::testing
