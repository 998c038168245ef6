#include "qt_printer.h"

#include "print_layout.h"
#include "qt_text.h"
#include "runtime_error.h"
#include "texts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

namespace tamberly {

namespace {

QFont printFont(QPaintDevice* device)
{
    QStringList families;
    for (const std::u16string_view family : PrintFontFamilies)
        families << qt(family);
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    // In points: the painter's own font on a printer is sized in device pixels, a speck on paper.
    font.setPointSizeF(PrintFontPoints);
    return QFont(font, device);
}

} // namespace

void QtPrinter::print(std::u16string_view text)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw RuntimeError(texts::PrinterMissing);

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Tamberly"));
    // The painter's origin at the sheet's corner, so the layout's margins are measured from the edge.
    printer.setFullPage(true);
    const QFont font = printFont(&printer);
    const QFontMetricsF metrics(font, &printer);

    PrintPage page;
    page.dotsPerInchX = printer.logicalDpiX();
    page.dotsPerInchY = printer.logicalDpiY();
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    page.sheetWidth = sheet.width();
    page.sheetHeight = sheet.height();
    page.printableLeft = printable.left() - sheet.left();
    page.printableTop = printable.top() - sheet.top();
    page.printableWidth = printable.width();
    page.printableHeight = printable.height();
    // Laid out before the document starts, so a password that cannot fit makes no job at all.
    const std::vector<PrintedLine> lines =
        layOutPrint(text, page, metrics.lineSpacing(),
                    [&](std::u16string_view piece) { return metrics.horizontalAdvance(qtOver(piece)); });

    QPainter painter;
    if (!painter.begin(&printer))
        throw RuntimeError(texts::PrinterUnavailable);
    painter.setFont(font);
    for (const PrintedLine& line : lines) {
        painter.drawText(QPointF(line.left, line.top + metrics.ascent()),
                         qtOver(text.substr(line.start, line.length)));
    }
    if (!painter.end())
        throw RuntimeError(texts::PrintUnfinished);
}

} // namespace tamberly
