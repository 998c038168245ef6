// The save target for any folder and name: either the name is refused, or the target is a file
// directly in that folder whose name is the name as typed, joined with the system's separator only.
// The folder varies too: names ending in "\", "/", blanks or dots, separators doubled.
#include "fuzz_input.h"
#include "native_path.h"
#include "save_target.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

void expect(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    namespace fs = std::filesystem;
    const std::u16string text = tamberly::fuzzing::utf16(data + 1, size - 1);
    const std::size_t split = text.empty() ? 0 : data[0] % (text.size() + 1);
    const std::u16string name = text.substr(split);
    if (tamberly::fileNameRefusal(name))
        return 0;
    // An absolute folder, as the folder list gives; the root alone when the input has none.
    const fs::path folder = tamberly::pathOfText(u"/" + text.substr(0, split));
    const fs::path target = tamberly::targetPath(folder, name);
    const fs::path typed = tamberly::pathOfText(name);

    expect(target.filename().native() == typed.native(), "the target's file name is not the name as typed");
    expect((target.parent_path() / "").lexically_normal() == (folder / "").lexically_normal(),
           "an accepted name leaves the folder");
    expect(target.native().starts_with(folder.native()), "the target does not begin with the folder");
    const auto count = [](const fs::path& path, char c) {
        return std::count(path.native().begin(), path.native().end(), c);
    };
    expect(count(target, '\\') == count(folder, '\\') + count(typed, '\\'),
           "a backslash was put in as a separator");
    expect(count(target, '/') <= count(folder, '/') + 1, "more than one separator was put in");
    return 0;
}
