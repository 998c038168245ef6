// The message box seam through Qt.

#include "qt_message_boxes.h"

#include "message_layout.h"
#include "qt_text.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tamberly {

namespace {

constexpr qreal IconAndMargins = 100;
// A window manager's title bar may be taller than the style's own.
constexpr qreal TitleBarAllowance = 16;

QMessageBox::Icon iconFor(MessageStyle style)
{
    switch (style) {
    case MessageStyle::Critical:
        return QMessageBox::Critical;
    case MessageStyle::Question:
        return QMessageBox::Question;
    case MessageStyle::Information:
        return QMessageBox::Information;
    case MessageStyle::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// A label breaks lines at blanks and, invisibly, at a zero-width space; a long path or name gets those
// where it must break, and the box grows no wider and no taller than the screen.
QString fitted(const QString& text, QMessageBox& box)
{
    const QFontMetricsF metrics(box.font());
    const QRect screen = box.screen() ? box.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The widths the box wraps its text at and grows to, as QMessageBox sizes itself, less the room
    // for its icon and margins.
    const qreal soft = std::min(screen.width() / 2, 500);
    const qreal hard = screen.width() <= 1024 ? screen.width() : std::min(screen.width() - 480, 1000);
    // The box's title bar, margins and button row, measured on a box of one line.
    box.setText(QStringLiteral("x"));
    const qreal chrome = box.sizeHint().height() - metrics.lineSpacing() +
                         box.style()->pixelMetric(QStyle::PM_TitleBarHeight) + TitleBarAllowance;
    MessageArea area;
    area.width = soft - IconAndMargins;
    area.widestWidth = hard - IconAndMargins;
    area.height = screen.height() - chrome;
    area.lineHeight = metrics.lineSpacing();
    const FittedMessage fit = fitMessage(
        text.toStdU16String(), area,
        [&](std::u16string_view piece) { return metrics.horizontalAdvance(qt(piece)); }, u'\u200B');
    // The box wraps at its usual width unless its label is told to be wider.
    if (fit.width > area.width) {
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setMinimumWidth(static_cast<int>(std::ceil(fit.width)));
    }
    return qt(fit.text);
}

} // namespace

void QtMessageBoxes::show(std::u16string_view text, MessageStyle style, std::u16string_view title)
{
    // Lines are joined by CR LF, which a label would show as a stray mark.
    QString shown = qt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(iconFor(style), qt(title.empty() ? ApplicationTitle : title), QString(), QMessageBox::Ok);
    // Texts are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(fitted(shown, box));
    box.exec();
}

} // namespace tamberly
