#pragma once

namespace tamberly {

// libdbus keeps the last few messages it sent for reuse, their bodies as they were: a screen reader's
// reply that carried the password stays there after the password is gone. Takes every kept message
// out, fills it past the size libdbus keeps, and lets it go, so the heap wipes it. Nothing to do when
// the accessibility bridge never loaded libdbus.
void wipeKeptBusMessages();

} // namespace tamberly
