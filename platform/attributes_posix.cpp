// The access list and extended attributes a replaced file carries over, read and set by descriptor.

#include "attributes_posix.h"

#include "files_posix.h"

#include <cerrno>

#include <sys/xattr.h>

namespace tamberly::posix {

namespace {

// Reads a file's extended attributes through its descriptor and sets them on another file.
// carriedAttributes gives a complete list or nothing: a name outside the carried kinds, or a value
// that cannot be read, makes it nullopt. carryAttributes applies such a list and answers false at
// the first failure, leaving what it has set so far in place.
constexpr char AccessListName[] = "system.posix_acl_access";

std::vector<char> attributeNames(int fd)
{
    for (;;) {
        const ssize_t size = retried([&] { return ::flistxattr(fd, nullptr, 0); });
        if (size < 0 && errno == ENOTSUP) // a file system without attributes
            return {};
        if (size < 0)
            failWithErrno();
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = retried([&] { return ::flistxattr(fd, names.data(), names.size()); });
        if (got >= 0) {
            // The list may have shrunk since its size was asked; spare zero bytes would read as
            // empty names and make carriedAttributes give up.
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) // ERANGE: an attribute came meanwhile
            failWithErrno();
    }
}

// Any failure gives nullopt, a missing attribute included; an attribute that is present but empty
// gives an empty string.
std::optional<std::string> attributeValue(int fd, const char* name)
{
    for (;;) {
        const ssize_t size = retried([&] { return ::fgetxattr(fd, name, nullptr, 0); });
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = retried([&] { return ::fgetxattr(fd, name, value.data(), value.size()); });
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

} // namespace

std::optional<std::vector<Attribute>> carriedAttributes(int fd)
{
    std::vector<Attribute> attributes;
    const std::vector<char> names = attributeNames(fd);
    for (std::size_t at = 0; at < names.size();) {
        // Names lie end to end, each closed by a zero byte: after "user.a" at 0 the next one
        // starts at 7.
        const std::string name(names.data() + at);
        at += name.size() + 1;
        const bool carried =
            name == AccessListName || name.starts_with("user.") || name.starts_with("security.");
        if (!carried)
            return std::nullopt;
        std::optional<std::string> value = attributeValue(fd, name.c_str());
        if (!value)
            return std::nullopt;
        attributes.push_back({name, std::move(*value)});
    }
    return attributes;
}

bool carryAttributes(int fd, const std::vector<Attribute>& attributes)
{
    bool hasAccessList = false;
    for (const Attribute& attribute : attributes) {
        hasAccessList = hasAccessList || attribute.name == AccessListName;
        if (attributeValue(fd, attribute.name.c_str()) == attribute.value)
            continue; // the system gave it already (a security label)
        if (retried([&] {
                return ::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(),
                                   0);
            }) != 0)
            return false;
    }
    // A new file can inherit an access list from its folder's default, so one the old file did not
    // have is removed. ENODATA means there was none, ENOTSUP that the file system keeps none.
    if (!hasAccessList && retried([&] { return ::fremovexattr(fd, AccessListName); }) != 0 &&
        errno != ENODATA && errno != ENOTSUP)
        return false;
    return true;
}

} // namespace tamberly::posix
