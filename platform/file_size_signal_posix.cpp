// A write past the file-size limit fails instead of ending the program.

#include "file_size_signal.h"

#include <signal.h>

namespace tamberly {

void ignoreFileSizeSignal() noexcept
{
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tamberly
