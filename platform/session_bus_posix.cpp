// The Linux program's choice of session bus.

#include "session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tamberly {

namespace {

// A D-Bus address value: bytes outside the few it may hold as they are go as %XX.
std::string addressValue(const std::string& path)
{
    std::string value;
    for (const unsigned char c : path) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (plain) {
            value += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            value += escaped;
        }
    }
    return value;
}

} // namespace

void useOnlyARunningSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        const std::string bus = std::string(runtime) + "/bus";
        struct stat status
        {
        };
        if (stat(bus.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) && status.st_uid == geteuid()) {
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + addressValue(bus)).c_str(), 1);
            return;
        }
    }
    // An address of no transport: libdbus refuses it at once and starts nothing, where an empty or
    // missing one makes it autolaunch.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

} // namespace tamberly
