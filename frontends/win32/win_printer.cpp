#include "win_printer.h"

#include "runtime_error.h"
#include "secret_text.h"
#include "texts.h"
#include "window.h"

#include <string>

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

// The printer's device context for one document; a started document that does not end is aborted,
// so nothing half-made stays in the queue.
class PrintJob
{
public:
    explicit PrintJob(const std::wstring& printer)
        : m_dc(CreateDCW(L"WINSPOOL", printer.c_str(), nullptr, nullptr))
    {
        if (!m_dc)
            throw RuntimeError(texts::PrinterUnavailable);
        DOCINFOW document{};
        document.cbSize = sizeof document;
        document.lpszDocName = L"Tamberly";
        if (StartDocW(m_dc, &document) <= 0) {
            DeleteDC(m_dc);
            throw RuntimeError(texts::PrinterUnavailable);
        }
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    ~PrintJob()
    {
        if (!m_ended)
            AbortDoc(m_dc);
        if (m_font)
            DeleteObject(m_font);
        DeleteDC(m_dc);
    }

    void printLine(std::u16string_view text)
    {
        if (StartPage(m_dc) <= 0)
            throw RuntimeError(texts::PrintUnfinished);
        // 12 points, one inch from the page's top-left corner.
        const int dpiX = GetDeviceCaps(m_dc, LOGPIXELSX);
        const int dpiY = GetDeviceCaps(m_dc, LOGPIXELSY);
        m_font =
            CreateFontW(-MulDiv(12, dpiY, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
        if (m_font)
            SelectObject(m_dc, m_font);
        std::wstring line = wide(text);
        const int left = dpiX - GetDeviceCaps(m_dc, PHYSICALOFFSETX);
        const int top = dpiY - GetDeviceCaps(m_dc, PHYSICALOFFSETY);
        const bool drawn = TextOutW(m_dc, left, top, line.c_str(), static_cast<int>(line.size()));
        wipeMemory(line.data(), line.size() * sizeof(wchar_t));
        if (!drawn || EndPage(m_dc) <= 0)
            throw RuntimeError(texts::PrintUnfinished);
        m_ended = true;
        if (EndDoc(m_dc) <= 0)
            throw RuntimeError(texts::PrintUnfinished);
    }

private:
    HDC m_dc;
    HFONT m_font = nullptr;
    bool m_ended = false;
};

} // namespace

void WinPrinter::printLine(std::u16string_view text)
{
    PrintJob(defaultPrinter()).printLine(text);
}

} // namespace tamberly
