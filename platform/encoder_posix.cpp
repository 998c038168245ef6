// The Windows-1251 converter seam on Linux, through iconv.

#include "system_encoder.h"

#include "secret_text.h"
#include "utf.h"

#include <iconv.h>

#include <cerrno>

namespace tamberly {

std::optional<std::string> SystemEncoder::encode(std::u16string_view text)
{
    // Without //TRANSLIT iconv stops at a character the code page lacks instead of replacing it.
    iconv_t converter = iconv_open("WINDOWS-1251", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string input = toUtf8(text);
    const ScopedWipe wipeInput(input);
    std::string output(input.size(), '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result != 0 || inLeft != 0) {
        wipeBytes(output);
        return std::nullopt;
    }
    output.resize(output.size() - outLeft);
    return output;
}

} // namespace tamberly
