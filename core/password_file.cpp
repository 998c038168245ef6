#include "password_file.h"

#include "encoder.h"
#include "runtime_error.h"
#include "secret_text.h"
#include "texts.h"

namespace tamberly {

std::string passwordFileContent(Windows1251Encoder& encoder, std::u16string_view purpose,
                                std::u16string_view password)
{
    std::u16string line(purpose);
    line += u':';
    line += password;
    line += u"\r\n";
    std::optional<std::string> bytes = encoder.encode(line);
    wipeText(line);
    if (!bytes)
        throw RuntimeError(texts::NotEncodable);
    return std::move(*bytes);
}

} // namespace tamberly
