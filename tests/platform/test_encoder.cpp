/*
 * Runs the system encoder over a shared table, one subcase a row; a row without bytes expects a
 * refusal.
 */
#include "system_encoder.h"
#include "text_output.h"
#include "windows1251_cases.h"

#include <doctest/doctest.h>

using namespace tamberly;

TEST_CASE("the system encoder gives the Windows-1251 bytes or refuses")
{
    SystemEncoder encoder;
    for (const testing::Windows1251Case& row : testing::Windows1251Cases) {
        SUBCASE(row.name)
        {
            const std::optional<std::string> expected =
                row.bytes ? std::optional<std::string>(*row.bytes) : std::nullopt;
            const std::optional<SecretBytes> bytes = encoder.encode(row.text);
            // Both sides become optional strings, so a refusal cannot pass for an empty encoding.
            CHECK((bytes ? std::optional<std::string>(std::string(*bytes)) : std::nullopt) == expected);
        }
    }
}
