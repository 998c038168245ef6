// The default printer's queue in the print system, reached through libcups.

#pragma once

#include <string_view>

typedef struct _http_s http_t;
typedef struct cups_dest_s cups_dest_t;
typedef struct _cups_dinfo_s cups_dinfo_t;

namespace tamberly {

// The sheet of the queue's default paper, in millimetres; the margins are the edges the printer
// cannot print on.
struct CupsSheet
{
    double width = 210;
    double height = 297;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The system's default queue, connected for one print. The document goes to the scheduler from
// memory, so no file of the program's own ever holds the page. Every step that fails throws
// RuntimeError with the reason.
class CupsQueue
{
public:
    CupsQueue();
    ~CupsQueue();
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    CupsSheet sheet() const;
    // Sends the PDF as a job of its own; a job that cannot be sent whole is cancelled.
    void print(std::string_view pdf, std::string_view title);

private:
    void release() noexcept;

    int m_destinationCount = 0;
    cups_dest_t* m_destinations = nullptr;
    cups_dest_t* m_destination = nullptr;
    http_t* m_connection = nullptr;
    cups_dinfo_t* m_info = nullptr;
};

} // namespace tamberly
