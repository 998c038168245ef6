#include "qt_printer.h"

#include "qt_text.h"
#include "texts.h"

#include "runtime_error.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tamberly {

void QtPrinter::printLine(std::u16string_view text)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw RuntimeError(texts::PrinterMissing);

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Tamberly"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw RuntimeError(texts::PrinterUnavailable);
    const QFontMetrics metrics(painter.font());
    painter.drawText(0, metrics.ascent(), qt(text));
    if (!painter.end())
        throw RuntimeError(texts::PrintUnfinished);
}

} // namespace tamberly
