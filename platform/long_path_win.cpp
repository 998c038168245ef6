// Windows paths in the long form, past 260 characters.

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
    return textOfCall([&](wchar_t* buffer, DWORD size) {
               return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
           })
        .value_or(path);
}

// Takes the next step off the front of a path: what comes before the first separator.
std::wstring_view takeStep(std::wstring_view& rest)
{
    const std::size_t end = std::min(rest.find(L'\\'), rest.size());
    const std::wstring_view step = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return step;
}

// The steps below the root, without empty steps and ".", each ".." taking away the one before it
// but never the root.
std::wstring cleanSteps(std::wstring_view root, std::wstring_view rest)
{
    std::vector<std::wstring_view> steps;
    while (!rest.empty()) {
        const std::wstring_view step = takeStep(rest);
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
        if (i > 0 || !clean.ends_with(L'\\'))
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
    if (!isDriveAbsolute(path) && !isUnc(path))
        path = absoluteOf(path);
    // Checked after the system has made the path absolute, since it makes a device name a device path.
    if (path.starts_with(LongPrefix) || path.starts_with(DevicePrefix))
        return path;
    if (isDriveAbsolute(path))
        return std::wstring(LongPrefix) + cleanSteps(path.substr(0, 3), std::wstring_view(path).substr(3));
    if (isUnc(path)) {
        // The server and the share are the root, found past empty steps; ".." never climbs above them.
        std::wstring_view rest = std::wstring_view(path).substr(2);
        std::wstring root;
        for (int named = 0; named < 2 && !rest.empty();) {
            const std::wstring_view step = takeStep(rest);
            if (step.empty())
                continue;
            if (named++ > 0)
                root += L'\\';
            root += step;
        }
        return std::wstring(UncPrefix) + cleanSteps(root, rest);
    }
    return path;
}

std::wstring readablePath(std::wstring_view path)
{
    if (path.starts_with(UncPrefix))
        return L"\\\\" + std::wstring(path.substr(UncPrefix.size()));
    if (path.starts_with(LongPrefix))
        return std::wstring(path.substr(LongPrefix.size()));
    return std::wstring(path);
}

std::wstring longPathIn(std::wstring_view folder, std::wstring_view name)
{
    std::wstring path = longPath(folder);
    if (!path.ends_with(L'\\'))
        path += L'\\';
    return path.append(name);
}

} // namespace tamberly
