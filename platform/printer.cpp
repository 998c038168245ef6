/*
 * Prints the given text at the top of a new document on the default printer, and turns a missing
 * printer or a failed start or end into a RuntimeError with a Russian message.
 */
#include "printer.h"

#include "runtime_error.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tamberly {

void SystemPrinter::printLine(const QString& text)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw RuntimeError(QStringLiteral("Не удалось напечатать пароль: принтер не найден."));

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Tamberly"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw RuntimeError(QStringLiteral("Не удалось напечатать пароль: принтер недоступен."));
    const QFontMetrics metrics(painter.font());
    // The y passed here is the baseline: at 0 the letters would stand above the page.
    painter.drawText(0, metrics.ascent(), text);
    if (!painter.end())
        throw RuntimeError(QStringLiteral("Не удалось напечатать пароль: печать не завершена."));
}

} // namespace tamberly
