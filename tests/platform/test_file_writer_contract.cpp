// The file writer's promise, checked against the real writer on each system: the same cases on both.

#include "file_writer_checks.h"
#include "text_output.h"

#include <doctest/doctest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

using namespace tamberly;
using namespace tamberly::testing;

namespace fs = std::filesystem;

namespace {

// These bytes are not valid UTF-8, and a text-mode write on Windows would turn the ending into
// \r\r\n, so converting them on the way shows up in the comparison.
const std::string Line = "\xC4\xEB\xFF\x20\xE2\xF1\xE5\xE3\xEE:Rererere\r\n";

// The char16_t literal lets the path convert the name to each system's native encoding.
const fs::path Target = u"Мой пароль.txt";

} // namespace

TEST_CASE("the writer makes the file hold exactly the bytes, keeps who may read it, and leaves nothing else")
{
    struct Row
    {
        const char* name;
        std::optional<std::string> old; // the file before, when there is one
    };
    // Line is 20 bytes, so overwriting the 4096-byte file without truncating it would leave 4076
    // old bytes at the end.
    const Row rows[] = {
        {"a new file", std::nullopt},
        {"a longer old file is replaced whole", std::string(4096, 'x')},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            const TempFolder folder;
            const fs::path target = folder.path() / Target;
            std::optional<std::string> access;
            if (row.old) {
                writeFile(target, *row.old);
                // Read before the write, since afterwards the old file's access can no longer be
                // asked for.
                access = accessOf(target);
            }
            CHECK(kindName(replace(target, Line)) == "written");
            CHECK(contentOf(target) == Line);
            // decltype borrows the container type namesIn returns; a leftover temporary file would
            // be a second name and fail the comparison.
            CHECK(namesIn(folder.path()) == decltype(namesIn(folder.path())){Target.native()});
            if (access)
                CHECK(accessOf(target) == *access);
        }
    }
}

TEST_CASE("a new file is the saving user's alone")
{
    const TempFolder folder;
    const fs::path target = folder.path() / Target;
    REQUIRE(kindName(replace(target, Line)) == "written");
    const std::set<std::string> granted = grantedTo(target);
    // Without this check an empty set would pass, as the loop below only rejects names outside
    // NewFileReaders.
    CHECK(granted.count("user") == 1);
    for (const std::string& whom : granted)
        CHECK_MESSAGE(NewFileReaders.count(whom) == 1, whom);
}

TEST_CASE("the writer reports what stops it, with the old file as it was and no stray file")
{
    const Refusal rows[] = {
        {"a folder that does not exist", [](const fs::path& folder) { return folder / "none" / "x.txt"; },
         FailureKind::FolderMissing},
        {"a folder in the target's place",
         [](const fs::path& folder) {
             // This row's function also sets the scene: the path it returns is already taken by a
             // folder.
             fs::create_directory(folder / "x.txt");
             return folder / "x.txt";
         },
         FailureKind::NotRegularFile},
        // 260 UTF-16 units, 516 bytes in UTF-8: past what a folder of either system holds.
        {"a name of 260 characters",
         [](const fs::path& folder) { return folder / fs::path(std::u16string(256, u'ж') + u".txt"); },
         FailureKind::NameTooLong},
    };
    checkRefusals(rows, Line);
}
