#include "long_path_win.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace tamberly {

namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view DevicePrefix = L"\\\\.\\";
constexpr std::wstring_view UncPrefix = L"\\\\?\\UNC\\";

bool isDriveAbsolute(std::wstring_view path)
{
    return path.size() >= 3 &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
           path[1] == L':' && path[2] == L'\\';
}

bool isUnc(std::wstring_view path)
{
    return path.size() > 2 && path.starts_with(L"\\\\");
}

// What the system makes of a relative or drive-relative path, against the current folder.
std::wstring absoluteOf(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

// The steps below the root, without empty steps and ".", each ".." taking away the one before it
// but never the root.
std::wstring cleanSteps(std::wstring_view root, std::wstring_view rest)
{
    std::vector<std::wstring_view> steps;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(L'\\'), rest.size());
        const std::wstring_view step = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (step.empty() || step == L".")
            continue;
        if (step == L"..") {
            if (!steps.empty())
                steps.pop_back();
            continue;
        }
        steps.push_back(step);
    }
    std::wstring clean(root);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0)
            clean += L'\\';
        clean += steps[i];
    }
    return clean;
}

} // namespace

std::wstring longPath(std::wstring_view given)
{
    std::wstring path(given);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.starts_with(LongPrefix) || path.starts_with(DevicePrefix))
        return path;
    if (!isDriveAbsolute(path) && !isUnc(path))
        path = absoluteOf(path);
    if (isDriveAbsolute(path))
        return std::wstring(LongPrefix) + cleanSteps(path.substr(0, 3), std::wstring_view(path).substr(3));
    if (isUnc(path)) {
        // The server and the share are the root; ".." never climbs above them.
        const std::wstring_view rest = std::wstring_view(path).substr(2);
        const std::size_t server = rest.find(L'\\');
        const std::size_t share = server == std::wstring_view::npos ? server : rest.find(L'\\', server + 1);
        if (share == std::wstring_view::npos)
            return std::wstring(UncPrefix) + std::wstring(rest);
        return std::wstring(UncPrefix) + cleanSteps(rest.substr(0, share + 1), rest.substr(share + 1));
    }
    return path;
}

std::wstring longPathIn(std::wstring_view folder, std::wstring_view name)
{
    std::wstring path = longPath(folder);
    if (!path.ends_with(L'\\'))
        path += L'\\';
    return path.append(name);
}

} // namespace tamberly
