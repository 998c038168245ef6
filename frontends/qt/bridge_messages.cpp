#include "bridge_messages.h"

#include <dlfcn.h>

#include <array>
#include <string>

namespace tamberly {

namespace {

// libdbus's own limits (dbus-message.c): at most five messages kept, none whose body is 10 KiB or more.
constexpr std::size_t KeptMessages = 5;
constexpr std::size_t KeptBodyLimit = 10 * 1024;

// libdbus's C interface, looked up in the process: the bridge loads the library, the program does not
// link it.
struct DBusMessage;
using NewSignal = DBusMessage* (*)(const char*, const char*, const char*);
using AppendArgs = unsigned (*)(DBusMessage*, int, ...);
using Unref = void (*)(DBusMessage*);
constexpr int StringType = 's';
constexpr int InvalidType = 0;

} // namespace

void wipeKeptBusMessages()
{
    const auto newSignal = reinterpret_cast<NewSignal>(dlsym(RTLD_DEFAULT, "dbus_message_new_signal"));
    const auto appendArgs = reinterpret_cast<AppendArgs>(dlsym(RTLD_DEFAULT, "dbus_message_append_args"));
    const auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "dbus_message_unref"));
    if (!newSignal || !appendArgs || !unref)
        return;
    static const std::string filler(2 * KeptBodyLimit, 'x');
    const char* text = filler.c_str();
    // All taken at once, so each new message is one of those kept; too large to be kept again.
    std::array<DBusMessage*, 2 * KeptMessages> messages{};
    for (DBusMessage*& message : messages) {
        message = newSignal("/org/tamberly/wipe", "org.tamberly.Wipe", "Wipe");
        if (message)
            appendArgs(message, StringType, &text, InvalidType);
    }
    for (DBusMessage* message : messages) {
        if (message)
            unref(message);
    }
}

} // namespace tamberly
