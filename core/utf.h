#pragma once

#include <string>
#include <string_view>

namespace tamberly {

// Conversions at the edges, where a system speaks UTF-8. A malformed sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view bytes);
std::string toUtf8(std::u16string_view text);

} // namespace tamberly
