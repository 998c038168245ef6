// The printer seam: the page drawn as a PDF in memory and sent to the print system's default queue.

#include "qt_printer.h"

#include "cups_queue.h"
#include "locked_memory.h"
#include "print_layout.h"
#include "qt_text.h"
#include "runtime_error.h"
#include "texts.h"
#include "utf.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <new>

namespace tamberly {

namespace {

// Where the PDF is drawn: a buffer that is wiped when it grows or goes, never a file.
class SecretSink final : public QIODevice
{
public:
    SecretSink() { open(QIODevice::WriteOnly); }
    std::string_view bytes() const { return m_bytes; }
    // The buffer could not grow: the document is not whole.
    bool failed() const { return m_failed; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        try {
            m_bytes.append(data, static_cast<std::size_t>(length));
        } catch (const std::bad_alloc&) {
            m_failed = true;
            return -1;
        }
        return length;
    }

private:
    SecretBytes m_bytes;
    bool m_failed = false;
};

QFont printFont(QPaintDevice* device)
{
    QStringList families;
    for (const std::u16string_view family : PrintFontFamilies)
        families << qt(family);
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    // In points: a font sized in the device's pixels is a speck on paper.
    font.setPointSizeF(PrintFontPoints);
    return QFont(font, device);
}

} // namespace

void QtPrinter::print(std::u16string_view text)
{
    CupsQueue queue;
    const CupsSheet sheet = queue.sheet();

    SecretSink sink;
    {
        QPdfWriter writer(&sink);
        writer.setTitle(qt(texts::PrintJobName));
        writer.setCreator(qt(texts::PrintJobName));
        // No margins of the writer's own, so the layout's margins are measured from the sheet's edge.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(sheet.width, sheet.height), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
        const QFont font = printFont(&writer);
        const QFontMetricsF metrics(font, &writer);

        PrintPage page;
        page.dotsPerInchX = writer.logicalDpiX();
        page.dotsPerInchY = writer.logicalDpiY();
        const double dotsPerMillimetreX = page.dotsPerInchX / 25.4;
        const double dotsPerMillimetreY = page.dotsPerInchY / 25.4;
        page.sheetWidth = sheet.width * dotsPerMillimetreX;
        page.sheetHeight = sheet.height * dotsPerMillimetreY;
        page.printableLeft = sheet.left * dotsPerMillimetreX;
        page.printableTop = sheet.top * dotsPerMillimetreY;
        page.printableWidth = (sheet.width - sheet.left - sheet.right) * dotsPerMillimetreX;
        page.printableHeight = (sheet.height - sheet.top - sheet.bottom) * dotsPerMillimetreY;
        // Laid out before anything is sent, so a password that cannot fit makes no job at all.
        const std::vector<PrintedLine> lines =
            layOutPrint(text, page, metrics.lineSpacing(),
                        [&](std::u16string_view piece) { return metrics.horizontalAdvance(qtOver(piece)); });

        QPainter painter;
        if (!painter.begin(&writer))
            throw RuntimeError(texts::PrintPageNotMade);
        painter.setFont(font);
        for (const PrintedLine& line : lines) {
            painter.drawText(QPointF(line.left, line.top + metrics.ascent()),
                             qtOver(text.substr(line.start, line.length)));
        }
        if (!painter.end())
            throw RuntimeError(texts::PrintPageNotMade);
    }
    if (sink.failed() || sink.bytes().empty())
        throw RuntimeError(texts::PrintPageNotMade);
    queue.print(sink.bytes(), toUtf8(texts::PrintJobName));
}

} // namespace tamberly
