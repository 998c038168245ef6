// Takes a copied password off the clipboard again once its while is up.

#pragma once

#include "clipboard.h"
#include "clock.h"
#include "message_boxes.h"
#include "program_end.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace tamberly {

// A password copied from the password box does not linger on the clipboard: a while after the copy,
// and when the program ends, the clipboard is emptied if it still holds what the copy put there.
// Whatever another program, or another box of this one, has put there since is left alone.
class CopiedPassword
{
public:
    static constexpr std::chrono::seconds Lifetime{30};
    // After a clearing that failed (another program holds the clipboard open), the next try.
    static constexpr std::chrono::seconds RetryInterval{1};

    CopiedPassword(Clipboard& clipboard, Clock& clock);

    // Puts the text on the clipboard, marked as a secret; an empty text puts nothing. Throws
    // RuntimeError from the clipboard.
    void copy(std::u16string_view text);
    // Runs on every tick: once the lifetime is over, empties the clipboard if it still holds the copy.
    // A clearing that fails is tried again later; it throws nothing.
    void tick();
    // At program end: empties the clipboard if it still holds the copy. Throws RuntimeError when the
    // clipboard cannot be had.
    void end();

    // Whether a copy is still waiting to be cleared.
    bool pending() const { return m_copy.has_value(); }

private:
    void clearIfStillOurs();

    Clipboard& m_clipboard;
    Clock& m_clock;
    std::optional<ClipboardStamp> m_copy;
    Clock::TimePoint m_due{};
};

// Every end of the program passes here on its way to the given end, so that a copied password does
// not outlive the program on the clipboard; a clearing that fails is told before the program ends.
class ClearingProgramEnd final : public ProgramEnd
{
public:
    ClearingProgramEnd(CopiedPassword& copied, MessageBoxes& messages, ProgramEnd& end);
    void endProgram() override;

private:
    CopiedPassword& m_copied;
    MessageBoxes& m_messages;
    ProgramEnd& m_end;
};

} // namespace tamberly
