/*
 * Shows a password and settles its font size: the core's rule proposes sizes, the box measures
 * each, and the font is set only where it differs.
 */
#include "password_box.h"

#include "password_box_fit.h"
#include "password_edit.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

namespace tamberly {

namespace {

// The font the box inherits: the window's, which is the dialog font.
QFont dialogFontOf(const PasswordEdit* box)
{
    return box->parentWidget() ? box->parentWidget()->font() : QApplication::font();
}

} // namespace

void showPassword(PasswordEdit* box, std::u16string_view password)
{
    box->ensurePolished();
    box->setPassword(password);
    // Starts from the parent's font, not the box's own, so a size shrunk for the last password
    // does not carry over.
    const QFont dialog = dialogFontOf(box);
    const int dialogSize = QFontInfo(dialog).pixelSize();
    const int size = passwordFontSize(dialogSize, [&](int candidate) {
        QFont font = dialog;
        font.setPixelSize(candidate);
        return box->fitsWhole(font, box->password());
    });
    QFont font = dialog;
    if (size != dialogSize)
        font.setPixelSize(size);
    if (box->font() != font)
        box->setFont(font);
}

} // namespace tamberly
