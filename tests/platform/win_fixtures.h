#pragma once

#include <windows.h>

#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

namespace tamberly::testing {

// A folder of the test's own under the system's temporary folder, removed with all it holds.
class TempFolder
{
public:
    TempFolder()
    {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = base / (L"tamberly-" + std::to_wstring(random()));
            if (CreateDirectoryW(m_path.c_str(), nullptr))
                return;
        }
        throw std::runtime_error("no temporary folder");
    }
    ~TempFolder()
    {
        std::error_code error;
        // A read-only file would stop the removal.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, error))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // The names the folder holds.
    std::set<std::wstring> names() const
    {
        std::set<std::wstring> result;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            result.insert(entry.path().filename().wstring());
        return result;
    }

private:
    std::filesystem::path m_path;
};

} // namespace tamberly::testing
