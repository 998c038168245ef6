// The default printer's queue in the print system, reached through libcups.

#include "cups_queue.h"

#include "runtime_error.h"
#include "texts.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace tamberly {

namespace {

constexpr int ConnectTimeoutMilliseconds = 30000;
constexpr std::size_t WriteChunk = 64 * 1024;

bool optionIs(const cups_dest_t* destination, const char* name, const char* value)
{
    const char* found = cupsGetOption(name, destination->num_options, destination->options);
    return found && std::strcmp(found, value) == 0;
}

// What the scheduler's last refusal means to the user: a queue that takes no jobs, a connection that
// broke, or a refusal of another kind.
[[noreturn]] void throwRefusal(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        throw RuntimeError(texts::PrinterNotAccepting);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        throw RuntimeError(texts::PrintSendBroken);
    default:
        throw RuntimeError(texts::PrintJobRefused);
    }
}

} // namespace

CupsQueue::CupsQueue()
{
    m_destinationCount = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_destinations);
    m_destination = cupsGetDest(nullptr, nullptr, m_destinationCount, m_destinations);
    std::u16string_view failure;
    if (!m_destination)
        failure = texts::PrinterMissing;
    else if (optionIs(m_destination, "printer-is-accepting-jobs", "false"))
        failure = texts::PrinterNotAccepting;
    // A stopped queue would keep the page in the scheduler's spool until someone starts it again.
    else if (optionIs(m_destination, "printer-state", "5"))
        failure = texts::PrinterStopped;
    // The scheduler the queue was found on, which takes the job for a remote printer too.
    else if (!(m_connection = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                           ConnectTimeoutMilliseconds, nullptr)) ||
             !(m_info = cupsCopyDestInfo(m_connection, m_destination)))
        failure = texts::PrintServiceSilent;
    if (!failure.empty()) {
        release();
        throw RuntimeError(failure);
    }
}

CupsQueue::~CupsQueue()
{
    release();
}

void CupsQueue::release() noexcept
{
    cupsFreeDestInfo(m_info);
    httpClose(m_connection);
    cupsFreeDests(m_destinationCount, m_destinations);
}

CupsSheet CupsQueue::sheet() const
{
    CupsSheet sheet;
    cups_size_t size{};
    // The queue's own default paper by name: libcups' default-media lookup answers US Letter for a
    // queue set to A4. A queue that names none prints on A4, as the toolkit would.
    ipp_attribute_t* media = cupsFindDestDefault(m_connection, m_destination, m_info, CUPS_MEDIA);
    const char* name = media ? ippGetString(media, 0, nullptr) : nullptr;
    if (!name ||
        !cupsGetDestMediaByName(m_connection, m_destination, m_info, name, CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
        size.width <= 0 || size.length <= 0)
        return sheet;
    // libcups gives hundredths of a millimetre.
    sheet.width = size.width / 100.0;
    sheet.height = size.length / 100.0;
    sheet.left = size.left / 100.0;
    sheet.top = size.top / 100.0;
    sheet.right = size.right / 100.0;
    sheet.bottom = size.bottom / 100.0;
    return sheet;
}

void CupsQueue::print(std::string_view pdf, std::string_view title)
{
    const std::string name(title);
    int job = 0;
    if (cupsCreateDestJob(m_connection, m_destination, m_info, &job, name.c_str(), 0, nullptr) !=
            IPP_STATUS_OK ||
        job <= 0)
        throwRefusal(cupsLastError());
    // From here on a job exists: one that does not get its whole page goes again, so nothing half-sent
    // waits in the queue.
    bool sent = cupsStartDestDocument(m_connection, m_destination, m_info, job, name.c_str(), CUPS_FORMAT_PDF,
                                      0, nullptr, 1) == HTTP_STATUS_CONTINUE;
    for (std::size_t at = 0; sent && at < pdf.size(); at += WriteChunk) {
        const std::size_t length = std::min(WriteChunk, pdf.size() - at);
        sent = cupsWriteRequestData(m_connection, pdf.data() + at, length) == HTTP_STATUS_CONTINUE;
    }
    // The scheduler's answer read here, not through cupsFinishDestDocument: when the connection ends
    // before the answer, that call reports the status of the request before.
    ipp_t* answer =
        sent ? cupsGetResponse(m_connection, (std::string("/printers/") + m_destination->name).c_str())
             : nullptr;
    const ipp_status_t status = answer ? ippGetStatusCode(answer) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    ippDelete(answer);
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return;
    cupsCancelDestJob(m_connection, m_destination, job);
    throwRefusal(status);
}

} // namespace tamberly
