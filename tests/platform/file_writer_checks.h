// What the writer suites share on both systems: the write itself, its outcome in words, the files.

#pragma once

#include "file_writer.h"
#include "native_path.h"
#include "system_file_writer.h"

#include <doctest/doctest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#ifdef _WIN32
#include "fixtures_win.h"
#include "written_files_win.h"
#else
#include "fixtures_posix.h"
#include "written_files_posix.h"
#endif

namespace tamberly::testing {

inline std::span<const unsigned char> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

inline std::string kindName(std::optional<FailureKind> kind)
{
    return kind ? std::string(failureKindRow(*kind).name) : "written";
}

// The path as the writer takes it: the system's own spelling.
inline NativePath nativeOf(const std::filesystem::path& path)
{
    return {path.native().begin(), path.native().end()};
}

// What replaceFile did: nothing when it wrote, else the kind of failure it reported.
inline std::optional<FailureKind> replace(const std::filesystem::path& target, const std::string& content)
{
    try {
        SystemFileWriter().replaceFile(nativeOf(target), bytesOf(content));
    } catch (const FileWriteError& error) {
        CAPTURE(error.code());
        return error.kind();
    }
    return std::nullopt;
}

// A write the writer must refuse: what the folder holds before it, and the kind of failure.
struct Refusal
{
    const char* name;
    // Makes what the folder holds before the write and gives the target.
    std::function<std::filesystem::path(const std::filesystem::path& folder)> prepare;
    FailureKind kind;
};

// Each refusal in a folder of its own: the kind reported, the folder holding what it held and the
// target what it was.
inline void checkRefusals(std::span<const Refusal> rows, const std::string& content)
{
    for (const Refusal& row : rows) {
        SUBCASE(row.name)
        {
            const TempFolder folder;
            const std::filesystem::path target = row.prepare(folder.path());
            const auto before = namesIn(folder.path());
            const std::string old = contentOf(target);

            CHECK(kindName(replace(target, content)) == kindName(row.kind));
            CHECK(namesIn(folder.path()) == before);
            CHECK(contentOf(target) == old);
        }
    }
}

} // namespace tamberly::testing
