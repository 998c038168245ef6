// Which session bus the Linux program may use: the one that runs, never one started for it.

#pragma once

namespace tamberly {

// Lets the toolkit reach a session bus only where the session runs one: the one the environment
// names, else the user's bus at $XDG_RUNTIME_DIR/bus. Where there is none, the toolkit would start a
// bus of its own (dbus-launch), a daemon that outlives the program and leaves a file in the home
// folder; that is turned off. Called at start, before the toolkit.
void useOnlyARunningSessionBus();

} // namespace tamberly
