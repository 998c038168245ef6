// The system's Windows-1251 encoder: what it accepts comes back unchanged when decoded again (one
// byte per character), and what it refuses holds a character the code page lacks.
#include "fuzz_input.h"
#include "system_encoder.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::u16string decode(const std::string& bytes)
{
    iconv_t converter = iconv_open("UTF-16LE", "WINDOWS-1251");
    std::string input = bytes;
    std::string output(bytes.size() * 2, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        std::abort();
    iconv_close(converter);
    std::u16string text((output.size() - outLeft) / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(output[2 * i]) |
                                        static_cast<unsigned char>(output[2 * i + 1]) << 8);
    return text;
}

// Whether one character exists in the code page, asked one character at a time.
bool encodable(tamberly::SystemEncoder& encoder, char16_t c)
{
    return encoder.encode(std::u16string(1, c)).has_value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tamberly::SystemEncoder encoder;
    const std::u16string text = tamberly::fuzzing::utf16(data, size);
    const std::optional<tamberly::SecretBytes> bytes = encoder.encode(text);
    if (bytes) {
        if (bytes->size() != text.size() || decode(std::string(*bytes)) != text) {
            std::fprintf(stderr, "encoded text does not decode to itself\n");
            std::abort();
        }
        return 0;
    }
    bool anyRefused = false;
    for (const char16_t c : text)
        anyRefused = anyRefused || !encodable(encoder, c);
    if (!anyRefused) {
        std::fprintf(stderr, "refused a text whose every character encodes\n");
        std::abort();
    }
    return 0;
}
