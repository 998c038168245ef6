#include "process_hardening.h"

#include <windows.h>

namespace tamberly {

void hardenProcess() noexcept
{
    // No error report boxes, so no crash dump of the process is offered to be sent anywhere.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
}

} // namespace tamberly
