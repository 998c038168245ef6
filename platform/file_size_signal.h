// A write past the file-size limit fails instead of ending the program.

#pragma once

namespace tamberly {

// A write past the file-size limit then fails with EFBIG, which the writer reports, instead of ending
// the program with SIGXFSZ. Called first in the Linux program's main.
void ignoreFileSizeSignal() noexcept;

} // namespace tamberly
