// The user-name seam on Linux.

#include "system_user_name.h"

#include "utf.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tamberly {

std::u16string SystemUserName::currentUserName()
{
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (error != 0 || found == nullptr || found->pw_name == nullptr)
        return {};
    // User names are UTF-8 on every current Linux system.
    return fromUtf8(found->pw_name);
}

} // namespace tamberly
