// Tests of the Windows-1251 converter on both systems.

#include "system_encoder.h"
#include "text_output.h"
#include "windows1251_cases.h"

#include <doctest/doctest.h>

#ifndef _WIN32
#include "runtime_error.h"
#include "texts.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tamberly;

#ifndef _WIN32
// First in the file: once loaded, the converter stays in the process, and no limit keeps it out.
TEST_CASE("a converter that cannot be loaded is told as such, not as a character the code page lacks")
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's own iconv and file handling let no limit on open files reach the converter.
    MESSAGE("skipped: under the address sanitizer");
    return;
#endif
    const pid_t child = ::fork();
    REQUIRE(child >= 0);
    if (child == 0) {
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
        const rlimit few{3, 3};
        ::setrlimit(RLIMIT_NOFILE, &few);
        int code = 1; // refused as a character the code page lacks
        try {
            // Loaded all the same (a runtime that loaded it before the limit): nothing to show here.
            if (SystemEncoder().encode(u"Для всего"))
                code = 77;
        } catch (const RuntimeError& error) {
            code = error.message() == texts::ConverterUnavailable ? 0 : 2;
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    REQUIRE(::waitpid(child, &status, 0) == child);
    REQUIRE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        MESSAGE("skipped: the converter loads here even with no file left to open");
        return;
    }
    CHECK(WEXITSTATUS(status) == 0);
}
#endif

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
