// Tests of the session bus choice on Linux.

#include "session_bus.h"
#include "fixtures_posix.h"

#include <doctest/doctest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

using namespace tamberly;
using namespace tamberly::testing;

namespace {

// What the test puts at the path of the bus: nothing, a socket that listens, or an ordinary file
// that merely exists.
enum class Bus { None, Socket, PlainFile };

// A listening socket at PATH, as a session's bus daemon has there.
class ListeningSocket
{
public:
    explicit ListeningSocket(const std::string& path) : m_fd(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        REQUIRE(m_fd >= 0);
        // The structure starts zeroed and the path must be shorter than its field, so the copy
        // below, which leaves out the terminator, still ends in a zero byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        REQUIRE(path.size() < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size());
        REQUIRE(bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        // Binding alone makes the socket's file, but connections are refused until it listens.
        REQUIRE(listen(m_fd, 1) == 0);
    }
    ~ListeningSocket() { close(m_fd); }
    // A copy would hold the same descriptor and close it a second time.
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

private:
    int m_fd;
};

} // namespace

TEST_CASE("the session bus: the one the environment names, the user's own socket, or none started")
{
    struct Row
    {
        const char* name;
        // No value means the variable is not set at all, while an empty string means it is set to
        // nothing. Both have to lead to the socket in the runtime folder.
        std::optional<std::string> address; // DBUS_SESSION_BUS_ADDRESS before
        bool runtimeFolder;                 // XDG_RUNTIME_DIR set
        std::string subfolder;              // of the temporary folder, as XDG_RUNTIME_DIR
        Bus bus;
        std::string expected; // "" for the runtime folder's own bus, escaped: "unix:path=" + it + "/bus"
    };
    const Row rows[] = {
        {"an address given is kept", "unix:path=/run/elsewhere", true, "run", Bus::Socket,
         "unix:path=/run/elsewhere"},
        {"no address: the socket in the runtime folder", std::nullopt, true, "run", Bus::Socket, ""},
        {"an empty address: the socket all the same", "", true, "run", Bus::Socket, ""},
        {"a runtime folder whose name the address escapes", std::nullopt, true, "run é,=;", Bus::Socket, ""},
        {"no socket: none is started", std::nullopt, true, "run", Bus::None, "disabled:"},
        {"a plain file where the socket would be", std::nullopt, true, "run", Bus::PlainFile, "disabled:"},
        {"no runtime folder", std::nullopt, false, "run", Bus::Socket, "disabled:"},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            TempFolder temp;
            // The folder and its socket are made even in the row without a runtime folder, so
            // there the unset variable alone accounts for the answer.
            const std::filesystem::path runtime = temp.path() / row.subfolder;
            std::filesystem::create_directory(runtime);
            const std::string bus = (runtime / "bus").string();
            // It is declared outside the condition so that the socket goes on listening until the
            // checks are done.
            std::optional<ListeningSocket> socket;
            if (row.bus == Bus::Socket)
                socket.emplace(bus);
            if (row.bus == Bus::PlainFile)
                std::ofstream(bus) << "not a socket";
            const ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", row.address);
            const ScopedEnvironment folder(
                "XDG_RUNTIME_DIR", row.runtimeFolder ? std::optional(runtime.string()) : std::nullopt);

            // The choice is handed over through the environment, so both variables must be set
            // before this call and the result is read back after it.
            useOnlyARunningSessionBus();
            const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            REQUIRE(now != nullptr);
            std::string expected = row.expected;
            if (expected.empty()) {
                // The temporary path is known only at run time, so the address is put together
                // here. In a D-Bus address a comma parts the keys and a semicolon parts whole
                // addresses, so such characters in a name are written as % and two hex digits for
                // each byte. The é is two bytes in UTF-8 and becomes %C3%A9. The temporary
                // folder's own path goes in as it is, so it must need no escaping.
                expected =
                    "unix:path=" + temp.path().string() + "/" +
                    (row.subfolder == "run" ? std::string("run") : std::string("run%20%C3%A9%2C%3D%3B")) +
                    "/bus";
            }
            CHECK(std::string(now) == expected);
        }
    }
}
