// The Windows-1251 converter seam on Linux, through iconv.

#include "system_encoder.h"

#include "runtime_error.h"
#include "texts.h"

#include <cerrno>

#include <iconv.h>

namespace tamberly {

std::optional<SecretBytes> SystemEncoder::encode(std::u16string_view text)
{
    // Without //TRANSLIT iconv stops at a character the code page lacks instead of replacing it.
    // Straight from UTF-16, so no other copy of the text is made on the way.
    iconv_t converter = iconv_open("WINDOWS-1251", "UTF-16LE");
    // Not a character the code page lacks: the converter itself could not be loaded (too many open
    // files, or the system's conversion modules missing).
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw RuntimeError(texts::ConverterUnavailable);
    // Every Windows-1251 character is one byte.
    SecretBytes output(text.size(), '\0');
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(char16_t);
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t result = text.empty() ? 0 : iconv(converter, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    iconv_close(converter);
    // Only a character the code page lacks (or half of one) is the text's; anything else is the
    // converter's own failure.
    if (result == static_cast<std::size_t>(-1) && error != EILSEQ && error != EINVAL)
        throw RuntimeError(texts::ConverterUnavailable);
    if (result != 0 || inLeft != 0)
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

} // namespace tamberly
