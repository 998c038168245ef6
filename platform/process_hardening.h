// Keeps the password out of crash dumps and away from other processes.

#pragma once

namespace tamberly {

// Keeps a password out of crash dumps and away from other processes of the same user. On Linux: no
// core file, not dumpable, so no ptrace and no /proc/PID/mem. On Windows: a crash ends the process
// at once from its own filter, before error reporting could write a dump; error reporting is asked
// to leave it out; and its access list lets no process but the system's read or write its memory,
// start threads in it or take its handles. Called at start, before any password exists; a refusal by
// the system is not fatal.
void hardenProcess() noexcept;

} // namespace tamberly
