// Keeps the password out of crash dumps and away from other processes, on Linux.

#include "process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace tamberly {

void hardenProcess() noexcept
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace tamberly
