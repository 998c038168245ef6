// print_passwords euphonious|mixed LENGTH COUNT: COUNT passwords, one a line, through the generator
// library and the program's random source. Like any batch generator it runs no timer: the source is
// seeded once; what a reseed costs is the "tick" figure of bench_generator.
#include "password_generator.h"
#include "system_random_source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: print_passwords euphonious|mixed LENGTH COUNT\n");
        return 2;
    }
    const bool euphonious = std::strcmp(argv[1], "euphonious") == 0;
    const auto length = static_cast<std::uint8_t>(std::atoi(argv[2]));
    const long count = std::atol(argv[3]);

    tamberly::SystemRandomSource random;
    // Lines are gathered and written in large pieces; every password character is ASCII.
    std::string out;
    out.reserve(1 << 17);
    for (long i = 0; i < count; ++i) {
        const tamberly::SecretString password = euphonious ? tamberly::euphoniousPassword(length, random)
                                            : tamberly::mixedPassword(length, random);
        const std::size_t at = out.size();
        out.resize(at + std::size_t(password.size()) + 1);
        char* line = out.data() + at;
        for (const char16_t c : password)
            *line++ = static_cast<char>(c);
        *line = '\n';
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
