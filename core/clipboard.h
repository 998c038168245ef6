// The clipboard seam: what the core puts there, reads back and clears.

#pragma once

#include <cstdint>
#include <string_view>

namespace tamberly {

// Tells one content of the clipboard from another: it changes whenever any program, this one
// included, puts something on the clipboard or empties it.
using ClipboardStamp = std::uint64_t;

// The system clipboard, as the password box's copy uses it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // Puts the text on the clipboard as plain text alone, marked for the system's clipboard managers
    // as a secret they keep out of their history and share with no other device; returns the stamp
    // of what it put. Throws RuntimeError when the clipboard cannot be had, leaving nothing of the
    // text on it.
    virtual ClipboardStamp putSecret(std::u16string_view text) = 0;
    // The stamp of what the clipboard holds now.
    virtual ClipboardStamp stamp() = 0;
    // Empties the clipboard. Throws RuntimeError when it cannot be had.
    virtual void clear() = 0;
};

} // namespace tamberly
