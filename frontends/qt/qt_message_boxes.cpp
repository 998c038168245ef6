// The message box seam through Qt.

#include "qt_message_boxes.h"

#include "message_layout.h"
#include "qt_text.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace tamberly {

namespace {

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
// where it must break, so the box stays within the screen.
QString breakLongRuns(const QString& text, const QFont& font, const QScreen* screen)
{
    const QFontMetricsF metrics(font);
    // The box takes half the screen before it wraps; a run this wide leaves room for its icon and margins.
    const qreal available = screen ? screen->availableGeometry().width() : 1024;
    const qreal maxWidth = std::min<qreal>(available / 2, 500) - 100;
    return qt(tamberly::breakLongRuns(
        text.toStdU16String(), maxWidth,
        [&](std::u16string_view piece) { return metrics.horizontalAdvance(qt(piece)); }, u'\u200B'));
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
    box.setText(breakLongRuns(shown, box.font(), box.screen()));
    box.exec();
}

} // namespace tamberly
