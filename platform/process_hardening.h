#pragma once

namespace tamberly {

// Keeps a password out of core files and away from other processes of the same user: no core file,
// not dumpable, so no ptrace and no /proc/PID/mem. Called at start, before any password exists; a
// refusal by the system is not fatal.
void hardenProcess() noexcept;

} // namespace tamberly
