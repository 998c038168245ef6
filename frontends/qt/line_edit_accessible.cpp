// What a screen reader learns of the Qt line edits: Qt's own interface, with whole attribute runs.

#include "line_edit_accessible.h"

#include <QAccessible>
#include <QObject>
#include <QPointer>

namespace tamberly {

namespace {

// While set, the factory stands aside, so that Qt's own factory makes the interface it wraps.
bool g_askingQt = false;

// Qt's interface for the line edit, which Qt's cache owns and deletes with the line edit, as it does
// this one; every call goes to it but the attribute runs.
class LineEditAccessible final : public QAccessibleInterface, public QAccessibleTextInterface
{
public:
    // Takes the id of Qt's interface rather than a pointer, because Qt's cache may delete that
    // interface while this one is still there.
    LineEditAccessible(QObject* object, QAccessible::Id qtOwn) : m_object(object), m_qtOwn(qtOwn) {}

    bool isValid() const override { return own() && own()->isValid(); }
    // The QPointer turns null when the line edit is destroyed, so a late caller gets no dangling
    // object.
    QObject* object() const override { return m_object.data(); }
    QWindow* window() const override { return own() ? own()->window() : nullptr; }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        return own() ? own()->relations(match)
                     : QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>();
    }
    QAccessibleInterface* focusChild() const override { return own() ? own()->focusChild() : nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        return own() ? own()->childAt(x, y) : nullptr;
    }
    QAccessibleInterface* parent() const override { return own() ? own()->parent() : nullptr; }
    QAccessibleInterface* child(int index) const override { return own() ? own()->child(index) : nullptr; }
    int childCount() const override { return own() ? own()->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return own() ? own()->indexOfChild(child) : -1;
    }
    QString text(QAccessible::Text kind) const override { return own() ? own()->text(kind) : QString(); }
    void setText(QAccessible::Text kind, const QString& text) override
    {
        if (own())
            own()->setText(kind, text);
    }
    QRect rect() const override { return own() ? own()->rect() : QRect(); }
    QAccessible::Role role() const override { return own() ? own()->role() : QAccessible::EditableText; }
    QAccessible::State state() const override
    {
        if (own())
            return own()->state();
        // Once Qt's interface is gone, the invalid flag tells assistive technology to drop this
        // one.
        QAccessible::State gone;
        gone.invalid = true;
        return gone;
    }
    QColor foregroundColor() const override { return own() ? own()->foregroundColor() : QColor(); }
    QColor backgroundColor() const override { return own() ? own()->backgroundColor() : QColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Text requests must end here, or callers would reach Qt's text interface and its
        // attribute runs directly. The cast matters: the caller turns the void pointer straight
        // back into a QAccessibleTextInterface, which is the second base and not where the object
        // itself begins. Other interface types are answered by Qt's own object.
        if (type == QAccessible::TextInterface)
            return ownText() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
        return own() ? own()->interface_cast(type) : nullptr;
    }
    void virtual_hook(int id, void* data) override
    {
        if (own())
            own()->virtual_hook(id, data);
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // The empty range set above is what the caller gets when Qt's text interface is gone.
        if (ownText())
            ownText()->selection(index, start, end);
    }
    int selectionCount() const override { return ownText() ? ownText()->selectionCount() : 0; }
    void addSelection(int start, int end) override
    {
        if (ownText())
            ownText()->addSelection(start, end);
    }
    void removeSelection(int index) override
    {
        if (ownText())
            ownText()->removeSelection(index);
    }
    void setSelection(int index, int start, int end) override
    {
        if (ownText())
            ownText()->setSelection(index, start, end);
    }
    int cursorPosition() const override { return ownText() ? ownText()->cursorPosition() : 0; }
    void setCursorPosition(int position) override
    {
        if (ownText())
            ownText()->setCursorPosition(position);
    }
    QString text(int start, int end) const override
    {
        return ownText() ? ownText()->text(start, end) : QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override
    {
        *start = *end = -1;
        // Both offsets already hold -1, so a caller finds no range when there is nobody to ask.
        return ownText() ? ownText()->textBeforeOffset(offset, type, start, end) : QString();
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override
    {
        *start = *end = -1;
        return ownText() ? ownText()->textAfterOffset(offset, type, start, end) : QString();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        *start = *end = -1;
        return ownText() ? ownText()->textAtOffset(offset, type, start, end) : QString();
    }
    int characterCount() const override { return ownText() ? ownText()->characterCount() : 0; }
    QRect characterRect(int offset) const override
    {
        return ownText() ? ownText()->characterRect(offset) : QRect();
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return ownText() ? ownText()->offsetAtPoint(point) : -1;
    }
    void scrollToSubstring(int start, int end) override
    {
        if (ownText())
            ownText()->scrollToSubstring(start, end);
    }
    // A line edit's text has one look throughout: one run, whatever the offset.
    QString attributes(int offset, int* start, int* end) const override
    {
        // Qt's call comes first because it writes start and end as well; the two lines after it
        // replace that range. With 12 characters and offset 5 the run is 0 to 12, the end being
        // one past the last character; with no text interface it is 0 to 0.
        QString attributes = ownText() ? ownText()->attributes(offset, start, end) : QString();
        *start = 0;
        *end = characterCount();
        return attributes;
    }

private:
    // Looked up by id at each call and null once Qt's cache has dropped the interface, which is
    // why every forwarding method has an answer for null.
    QAccessibleInterface* own() const { return QAccessible::accessibleInterface(m_qtOwn); }
    // Asks Qt's interface for its text side, not this object, so the forwarding calls do not come
    // back here.
    QAccessibleTextInterface* ownText() const { return own() ? own()->textInterface() : nullptr; }

    QPointer<QObject> m_object;
    QAccessible::Id m_qtOwn;
};

// Qt calls a factory with the object's class name, then with those of its base classes, until one
// answers; null passes the question on. A class derived from QLineEdit can therefore arrive here
// under the base name too.
QAccessibleInterface* lineEditFor(const QString& className, QObject* object)
{
    if (g_askingQt || !object || className != QLatin1String("QLineEdit"))
        return nullptr;
    // The query below runs through the installed factories again, this one included. With the flag
    // set the inner call returns null and Qt's own factory answers; without it the two would call
    // each other without end. The flag is a plain bool, so this relies on interfaces being made on
    // the GUI thread.
    g_askingQt = true;
    QAccessibleInterface* qtOwn = QAccessible::queryAccessibleInterface(object);
    g_askingQt = false;
    // With no text interface to wrap there is nothing to correct, so Qt goes on looking without
    // this factory's help.
    if (!qtOwn || !qtOwn->textInterface())
        return nullptr;
    // uniqueId gives the id under which Qt's cache holds the inner interface, the one own() looks
    // up. The new object passes to Qt, which caches and deletes it.
    return new LineEditAccessible(object, QAccessible::uniqueId(qtOwn));
}

} // namespace

void useFullAttributeRuns()
{
    // The static's initialiser runs at the first call only, so this may be called for each text
    // box made.
    static const bool installed = [] {
        QAccessible::installFactory(lineEditFor);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tamberly
