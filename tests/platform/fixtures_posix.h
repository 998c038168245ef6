// Temporary folders, environment and working folder for the Linux platform tests.

#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tamberly::testing {

// A folder of the test's own under the system's temporary folder, removed with all it holds.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tamberly-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        // The system may reach its temporary folder through a link; paths are compared resolved.
        m_path = std::filesystem::canonical(pattern);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Sets an environment variable, or removes it, for as long as it lives.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Goes back to the working folder it found, even when the test removed the one it moved to.
class ScopedWorkingFolder
{
public:
    ScopedWorkingFolder() : m_old(std::filesystem::current_path()) {}
    ~ScopedWorkingFolder()
    {
        std::error_code error;
        std::filesystem::current_path(m_old, error);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path m_old;
};

// Root passes every permission check, so a test of a refusal cannot see one.
inline bool permissionsApply()
{
    return geteuid() != 0;
}

} // namespace tamberly::testing
