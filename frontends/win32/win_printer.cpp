// The printer seam through GDI.

#include "win_printer.h"

#include "heap_wipe_win.h"

#include "print_layout.h"
#include "runtime_error.h"
#include "texts.h"
#include "wide_text.h"
#include "window.h"

#include <string>
#include <vector>

namespace tamberly {

namespace {

using GetDefaultPrinterFunction = BOOL(WINAPI*)(LPWSTR, LPDWORD);

// The spooler's library is loaded when the user first prints, not at start: under Wine it brings
// CUPS and its TLS, Kerberos and D-Bus libraries along, which a program that never prints should
// not carry.
GetDefaultPrinterFunction defaultPrinterQuery()
{
    // From the system folder only, so no file of that name beside the exe is loaded instead.
    static const HMODULE spooler = LoadLibraryExW(L"winspool.drv", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!spooler)
        throw RuntimeError(texts::PrinterUnavailable);
    const auto query = reinterpret_cast<GetDefaultPrinterFunction>(
        reinterpret_cast<void*>(GetProcAddress(spooler, "GetDefaultPrinterW")));
    if (!query)
        throw RuntimeError(texts::PrinterUnavailable);
    return query;
}

std::wstring defaultPrinter()
{
    const GetDefaultPrinterFunction getDefaultPrinter = defaultPrinterQuery();
    DWORD size = 0;
    getDefaultPrinter(nullptr, &size);
    if (size == 0)
        throw RuntimeError(texts::PrinterMissing);
    std::wstring name(size, L'\0');
    if (!getDefaultPrinter(name.data(), &size))
        throw RuntimeError(texts::PrinterMissing);
    name.resize(name.find(L'\0'));
    return name;
}

int CALLBACK noteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// The first of the print layout's families that the printer's device has.
std::wstring printFamily(HDC dc)
{
    for (const std::u16string_view family : PrintFontFamilies) {
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        const std::wstring name = wide(family);
        name.copy(wanted.lfFaceName, LF_FACESIZE - 1);
        bool found = false;
        EnumFontFamiliesExW(dc, &wanted, noteFamily, reinterpret_cast<LPARAM>(&found), 0);
        if (found)
            return name;
    }
    return wide(PrintFontFamilies.back());
}

// The printer's device context for one document of one page; a started document that does not end
// is aborted, so nothing half-made stays in the queue.
class PrintJob
{
public:
    explicit PrintJob(const std::wstring& printer)
        : m_dc(CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr))
    {
        if (!m_dc)
            throw RuntimeError(texts::PrinterUnavailable);
        const std::wstring family = printFamily(m_dc);
        m_font = CreateFontW(-MulDiv(static_cast<int>(PrintFontPoints), GetDeviceCaps(m_dc, LOGPIXELSY), 72),
                             0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, family.c_str());
        if (!m_font) {
            DeleteDC(m_dc);
            throw RuntimeError(texts::PrinterUnavailable);
        }
        SelectObject(m_dc, m_font);
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob()
    {
        if (m_started && !m_ended)
            AbortDoc(m_dc);
        DeleteDC(m_dc);
        DeleteObject(m_font);
    }

    void print(std::u16string_view text)
    {
        // Laid out before the document starts, so a password that cannot fit makes no job at all.
        PrintPage page;
        page.dotsPerInchX = GetDeviceCaps(m_dc, LOGPIXELSX);
        page.dotsPerInchY = GetDeviceCaps(m_dc, LOGPIXELSY);
        page.sheetWidth = GetDeviceCaps(m_dc, PHYSICALWIDTH);
        page.sheetHeight = GetDeviceCaps(m_dc, PHYSICALHEIGHT);
        page.printableLeft = GetDeviceCaps(m_dc, PHYSICALOFFSETX);
        page.printableTop = GetDeviceCaps(m_dc, PHYSICALOFFSETY);
        page.printableWidth = GetDeviceCaps(m_dc, HORZRES);
        page.printableHeight = GetDeviceCaps(m_dc, VERTRES);
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        // UTF-16 as the wide calls take it; no copy of the password is made.
        const auto* shown = reinterpret_cast<const wchar_t*>(text.data());
        const std::vector<PrintedLine> lines = layOutPrint(
            text, page, metrics.tmHeight + metrics.tmExternalLeading, [&](std::u16string_view piece) {
                SIZE size{};
                GetTextExtentPoint32W(m_dc, shown + (piece.data() - text.data()),
                                      static_cast<int>(piece.size()), &size);
                return static_cast<double>(size.cx);
            });

        DOCINFOW document{};
        document.cbSize = sizeof document;
        const std::wstring jobName = wide(texts::PrintJobName);
        document.lpszDocName = jobName.c_str();
        if (StartDocW(m_dc, &document) <= 0)
            throw RuntimeError(texts::PrinterUnavailable);
        m_started = true;
        bool drawn = StartPage(m_dc) > 0;
        // The device's origin is the corner of what it can print, not of the sheet.
        for (const PrintedLine& line : lines) {
            drawn = drawn && TextOutW(m_dc, static_cast<int>(line.left - page.printableLeft),
                                      static_cast<int>(line.top - page.printableTop), shown + line.start,
                                      static_cast<int>(line.length));
        }
        if (!drawn || EndPage(m_dc) <= 0)
            throw RuntimeError(texts::PrintUnfinished);
        m_ended = true;
        if (EndDoc(m_dc) <= 0)
            throw RuntimeError(texts::PrintUnfinished);
    }

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace

void WinPrinter::print(std::u16string_view text)
{
    // The printer driver's copies of the lines, freed unwiped, are overwritten however the job ends.
    struct WipeHeapAfter
    {
        ~WipeHeapAfter() { wipeFreeHeapBlocks(); }
    } wipeAfter;
    PrintJob(defaultPrinter()).print(text);
}

} // namespace tamberly
