// UTF-8 and UTF-16 conversions and the surrogate checks the core needs.

#include "utf.h"

namespace tamberly {

namespace {

// Stands in for whatever cannot be decoded or paired, in both directions, so neither conversion
// reports an error or stops early.
constexpr char32_t Replacement = 0xFFFD;

// Appends one character as one or two UTF-16 units. The caller has already ruled out surrogates
// and values past U+10FFFF; nothing is checked here.
void append(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // The remaining 20 bits are split in half: U+1F600 leaves 0xF600, whose upper ten bits give
    // 0xD83D and lower ten 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

} // namespace

std::u16string fromUtf8(std::string_view bytes)
{
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // Zero marks a byte that cannot start a character: a continuation byte, 0xC0 or 0xC1
        // (overlong only), or 0xF5 and up (past U+10FFFF).
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        // A sequence cut off by the end is replaced byte by byte, so a final E2 82 gives two
        // U+FFFD.
        if (length == 0 || i + length > bytes.size()) {
            append(out, Replacement);
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte; E2 82 AC starts as 2, then becomes 0x82
        // and 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || c < least[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
            append(out, Replacement);
            // Skipping just one byte keeps a good character after a broken lead: C3 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        append(out, c);
        i += length;
    }
    return out;
}

namespace {

// The character at text[i], a surrogate pair taken whole; i moves to its last unit.
char32_t characterAt(std::u16string_view text, std::size_t& i)
{
    const char32_t c = text[i];
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
        return 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    return isHighSurrogate(text[i]) || isLowSurrogate(text[i]) ? Replacement : c;
}

} // namespace

std::string toUtf8(std::u16string_view text)
{
    // The exact size first: the text may be a password, and a buffer that grew would leave a copy
    // behind in freed memory.
    std::size_t size = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = characterAt(text, i);
        // These thresholds must match the branches of the writing loop below, or the reserved size
        // is no longer exact. An unpaired surrogate counts as three bytes, being written as
        // U+FFFD.
        size += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = characterAt(text, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace tamberly
