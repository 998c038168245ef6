// What the writer suites read and make of files on Linux.

#pragma once

#include <doctest/doctest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace tamberly::testing {

inline std::string contentOf(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return "<no file>";
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& file, const std::string& content)
{
    std::ofstream out(file, std::ios::binary);
    out << content;
    REQUIRE(out.good());
}

// The names a folder holds.
inline std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().native());
    return names;
}

inline struct stat statusOf(const std::filesystem::path& file)
{
    struct stat status
    {
    };
    REQUIRE(::lstat(file.c_str(), &status) == 0);
    return status;
}

// Who a file lets in: "user" when it is the saving user's, and its mode when that is not 0600.
inline std::set<std::string> grantedTo(const std::filesystem::path& file)
{
    const struct stat status = statusOf(file);
    std::set<std::string> granted;
    granted.insert(status.st_uid == ::geteuid() ? "user" : "owner " + std::to_string(status.st_uid));
    if ((status.st_mode & 07777) != 0600) {
        std::ostringstream mode;
        mode << "mode " << std::oct << (status.st_mode & 07777);
        granted.insert(mode.str());
    }
    return granted;
}

// Whom a new file may let in.
inline const std::set<std::string> NewFileReaders{"user"};

// Who may read a file and whose it is: its mode, owner and group.
inline std::string accessOf(const std::filesystem::path& file)
{
    const struct stat status = statusOf(file);
    std::ostringstream access;
    access << "mode " << std::oct << (status.st_mode & 07777) << std::dec << ", owner " << status.st_uid
           << ", group " << status.st_gid;
    return access.str();
}

} // namespace tamberly::testing
