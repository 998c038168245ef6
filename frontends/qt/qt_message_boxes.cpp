#include "qt_message_boxes.h"

#include "qt_text.h"

#include <QMessageBox>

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

} // namespace

void QtMessageBoxes::show(std::u16string_view text, MessageStyle style, std::u16string_view title)
{
    // Lines are joined by CR LF, which a label would show as a stray mark.
    QString shown = qt(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(iconFor(style), qt(title.empty() ? ApplicationTitle : title), shown, QMessageBox::Ok);
    // Texts are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace tamberly
