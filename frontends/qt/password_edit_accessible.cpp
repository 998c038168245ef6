// What a screen reader learns of the Qt password box: its accessible interface and factory.

#include "password_edit_accessible.h"

#include "password_edit.h"
#include "qt_text.h"

#include <QAccessibleWidget>
#include <QtMath>

namespace tamberly {

namespace {

// What a screen reader learns of the box: its name, its text and selection, read-only.
class PasswordEditAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    // The role alone would announce a field to type in; state() adds readOnly to it.
    explicit PasswordEditAccessible(PasswordEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // The class has two bases, and the text interface sits at another address than the widget one.
    // The caller turns the void pointer straight back into a QAccessibleTextInterface, so the cast
    // must happen here, before the type is lost.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        // The password is the box's value; name, description and the other kinds come from the
        // base class.
        if (kind == QAccessible::Value)
            return qtOver(box()->password());
        return QAccessibleWidget::text(kind);
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && box()->selectionStart() != box()->selectionEnd()) {
            *start = box()->selectionStart();
            *end = box()->selectionEnd();
        }
    }
    int selectionCount() const override { return box()->selectionStart() != box()->selectionEnd() ? 1 : 0; }
    void addSelection(int start, int end) override { box()->setSelection(start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            box()->setSelection(box()->cursorPosition(), box()->cursorPosition());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            box()->setSelection(start, end);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setSelection(position, position); }
    QString text(int start, int end) const override
    {
        const std::u16string_view shown = box()->password();
        const auto from = std::size_t(qBound(0, start, int(shown.size())));
        const auto to = std::size_t(qBound(int(from), end < 0 ? int(shown.size()) : end, int(shown.size())));
        return qtOver(shown.substr(from, to - from));
    }
    int characterCount() const override { return int(box()->password().size()); }
    QRect characterRect(int offset) const override
    {
        const QRectF rect = box()->cursorRect(offset);
        const QRectF next = box()->cursorRect(offset + 1);
        const qreal width = next.top() == rect.top() ? next.left() - rect.left() : 0;
        return QRect(box()->mapToGlobal(rect.topLeft().toPoint()), QSize(qCeil(width), qCeil(rect.height())));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // Off the box no character is there, as the bus's readers expect; on it, what a click picks.
        const QPoint at = box()->mapFromGlobal(point);
        return box()->rect().contains(at) ? box()->positionAt(at) : -1;
    }
    void scrollToSubstring(int, int) override {}
    // The password has one look throughout: one run, whatever the offset. A reader that reads a line
    // run by run would drop its last character from empty runs.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // The constructor takes nothing but a PasswordEdit, which is what makes the unchecked cast
    // hold.
    PasswordEdit* box() const { return static_cast<PasswordEdit*>(widget()); }
};

} // namespace

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    // The name is the one Q_OBJECT records, namespace included; if the class is renamed and this
    // string is not, the box loses this interface without an error.
    if (className == QLatin1String("tamberly::PasswordEdit") && object && object->isWidgetType())
        return new PasswordEditAccessible(static_cast<PasswordEdit*>(object));
    // Null tells Qt to go on to its other factories.
    return nullptr;
}

} // namespace tamberly
