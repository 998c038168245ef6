/*
 * Builds one line of text in memory that wipes itself, then encodes it whole, so a failure yields
 * no partial content.
 */
#include "password_file.h"

#include "encoder.h"
#include "runtime_error.h"
#include "secret_text.h"
#include "texts.h"

namespace tamberly {

SecretBytes passwordFileContent(Windows1251Encoder& encoder, std::u16string_view purpose,
                                std::u16string_view password)
{
    SecretString line;
    // Sized for the separator and CR LF too, so the appends need no regrowth.
    line.reserve(purpose.size() + 1 + password.size() + 2);
    line.append(purpose).append(1, u':').append(password).append(u"\r\n");
    std::optional<SecretBytes> bytes = encoder.encode(line);
    if (!bytes)
        throw RuntimeError(texts::NotEncodable);
    return std::move(*bytes);
}

} // namespace tamberly
