// The way to a file on Linux: folders reached one name at a time, links on the way followed under one rule.

#include "files_posix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace tamberly::posix {

namespace {

// Puts the path's names ahead of those still waiting, so a link's text is walked before the rest:
// "/a//b" put into {c} gives {a, b, c}. Empty names are dropped.
void splitInto(std::deque<std::string>& names, const std::string& path)
{
    std::deque<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    names.insert(names.begin(), parts.begin(), parts.end());
}

// O_PATH asks for no read permission on the folder. The descriptor from matters only for a
// relative path.
Descriptor openStart(bool absolute, int from)
{
    Descriptor folder(retried([&] {
        return absolute ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                        : ::openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    }));
    if (folder.get() < 0)
        failWithErrno();
    return folder;
}

// Works on the text alone, for the name shown in a refusal; the walk itself goes by descriptors.
// With "..", "/a/b" gives "/a" and "/a" gives "/".
std::string joined(const std::string& folder, const std::string& name)
{
    if (name == "..") {
        const std::size_t cut = folder.find_last_of('/');
        return cut == std::string::npos ? std::string() : folder.substr(0, cut == 0 ? 1 : cut);
    }
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

std::string linkText(int link)
{
    std::string text(PATH_MAX, '\0');
    // The empty name reads the very link that was opened and checked, even if its name has since
    // been given to something else.
    const ssize_t length = retried([&] { return ::readlinkat(link, "", text.data(), text.size()); });
    if (length < 0)
        failWithErrno();
    // readlinkat cuts a long text without an error, so a full buffer may hold only part of it.
    if (static_cast<std::size_t>(length) == text.size())
        fail(ENAMETOOLONG);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

std::optional<FailureKind> followRefusal(int folder, const struct stat& link)
{
    const uid_t self = ::geteuid();
    struct stat holder = {};
    if (statOf(folder, &holder) != 0)
        failWithErrno();
    const auto trusted = [self](uid_t owner) { return owner == self || owner == 0; };
    // The folder's owner counts as well as the link's, since whoever owns the folder can replace
    // what is in it.
    if (!trusted(link.st_uid) || !trusted(holder.st_uid))
        return FailureKind::ForeignLink;
    // With several hard links, the link's owner no longer tells who put this name here.
    if (link.st_nlink != 1)
        return FailureKind::LinkWithOtherNames;
    return std::nullopt;
}

std::string Walk::follow(int link)
{
    constexpr int maxLinks = 40; // the kernel's own limit
    // The count belongs to the Walk, not to one path, so links that lead round in a circle end
    // with ELOOP at the 41st.
    if (++m_links > maxLinks)
        fail(ELOOP);
    return linkText(link);
}

// Walks from one held descriptor to the next, so a folder already passed cannot be exchanged by
// renaming. An empty path gives the starting folder.
Descriptor Walk::folder(const std::string& path, int from, const std::string& fromName)
{
    const bool absolute = path.starts_with('/');
    Descriptor folder = openStart(absolute, from);
    std::string walked = absolute ? "/" : fromName;
    std::deque<std::string> names;
    splitInto(names, path);
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        // ".." is not skipped but opened like a name, so it leads to the real parent of the folder
        // reached.
        if (name == ".")
            continue;
        // The name itself, not what it leads to: a link is opened as a link.
        Descriptor next(
            retried([&] { return ::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
        if (next.get() < 0)
            failWithErrno();
        struct stat status = {};
        if (statOf(next.get(), &status) != 0)
            failWithErrno();
        const std::string named = joined(walked, name);
        if (S_ISDIR(status.st_mode)) {
            folder = std::move(next);
            walked = named;
            continue;
        }
        if (!S_ISLNK(status.st_mode))
            fail(ENOTDIR);
        if (const std::optional<FailureKind> refusal = followRefusal(folder.get(), status)) {
            // A foreign link met here stands for a folder on the way, and callers tell that kind
            // apart to name the link.
            FileWriteError error(
                *refusal == FailureKind::ForeignLink ? FailureKind::ForeignFolderLink : *refusal, 0);
            error.setLink(named);
            throw error;
        }
        const std::string text = follow(next.get());
        splitInto(names, text);
        // A relative text goes on from the folder holding the link: in /a/link/c with link to
        // ../x, the names "..", "x" and "c" lead from /a to /x/c. An absolute one starts again at
        // the root.
        if (text.starts_with('/')) {
            folder = openStart(true, from);
            walked = "/";
        }
    }
    return folder;
}

Descriptor openFolderByNames(const std::string& path)
{
    return Walk().folder(path);
}

} // namespace tamberly::posix
