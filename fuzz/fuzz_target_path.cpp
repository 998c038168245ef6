// The save target for any name: either the name is refused, or the target is a file directly in the
// chosen folder whose name is the name as typed.
#include "fuzz_input.h"
#include "save_target.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string name = tamberly::fuzzing::utf16(data, size);
    if (tamberly::fileNameRefusal(name))
        return 0;
    for (const std::u16string_view folder :
         {std::u16string_view(u"/home/user/Документы"), std::u16string_view(u"/")}) {
        const std::filesystem::path target(tamberly::targetPath(folder, name));
        const std::filesystem::path expectedFolder(folder);
        if (target.parent_path() != expectedFolder || target.filename().u16string() != name ||
            target.lexically_normal().parent_path() != expectedFolder.lexically_normal()) {
            std::fprintf(stderr, "an accepted name leaves the folder\n");
            std::abort();
        }
    }
    return 0;
}
