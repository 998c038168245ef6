// What a screen reader learns of the Qt password box: its accessible interface and factory.

#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace tamberly {

// The accessible interface of a PasswordEdit, for QAccessible::installFactory; null for other objects.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object);

} // namespace tamberly
