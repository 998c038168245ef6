// The password file's line for any purpose and password: either refused, or exactly the purpose,
// one colon, the password and CR LF, one byte per character, and one line only.
#include "fuzz_input.h"
#include "password_file.h"
#include "runtime_error.h"
#include "save_target.h"
#include "system_encoder.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::u16string text = tamberly::fuzzing::utf16(data + 1, size - 1);
    const std::size_t split = text.empty() ? 0 : data[0] % (text.size() + 1);
    const std::u16string purpose = text.substr(0, split);
    const std::u16string password = text.substr(split);
    tamberly::SystemEncoder encoder;
    const bool breaksLine = purpose.find_first_of(u"\r\n") != std::u16string::npos;
    if (tamberly::purposeRefusal(purpose).has_value() != breaksLine)
        std::abort(); // a purpose refused or let through against the one-line rule
    if (breaksLine)
        return 0;
    tamberly::SecretBytes line;
    try {
        line = tamberly::passwordFileContent(encoder, purpose, password);
    } catch (const tamberly::RuntimeError&) {
        if (encoder.encode(purpose + password))
            std::abort(); // refused although every character has its byte
        return 0;
    }
    const std::optional<tamberly::SecretBytes> purposeBytes = encoder.encode(purpose);
    const std::optional<tamberly::SecretBytes> passwordBytes = encoder.encode(password);
    if (!purposeBytes || !passwordBytes || line != *purposeBytes + ":" + *passwordBytes + "\r\n") {
        std::fprintf(stderr, "the line is not purpose, colon, password, CR LF\n");
        std::abort();
    }
    return 0;
}
