// Takes a copied password off the clipboard again once its while is up.

#include "copied_password.h"

#include "guarded.h"
#include "runtime_error.h"

namespace tamberly {

CopiedPassword::CopiedPassword(Clipboard& clipboard, Clock& clock) : m_clipboard(clipboard), m_clock(clock) {}

void CopiedPassword::copy(std::u16string_view text)
{
    if (text.empty())
        return;
    // A copy that fails changes nothing here: an earlier copy still on the clipboard is cleared in its
    // own time.
    m_copy = m_clipboard.putSecret(text);
    m_due = m_clock.now() + Lifetime;
}

void CopiedPassword::tick()
{
    if (!m_copy || m_clock.now() < m_due)
        return;
    try {
        clearIfStillOurs();
    } catch (const RuntimeError&) {
        m_due = m_clock.now() + RetryInterval;
    }
}

void CopiedPassword::end()
{
    if (m_copy)
        clearIfStillOurs();
}

void CopiedPassword::clearIfStillOurs()
{
    if (m_clipboard.stamp() == *m_copy)
        m_clipboard.clear();
    m_copy.reset();
}

ClearingProgramEnd::ClearingProgramEnd(CopiedPassword& copied, MessageBoxes& messages, ProgramEnd& end)
    : m_copied(copied), m_messages(messages), m_end(end)
{
}

void ClearingProgramEnd::endProgram()
{
    guarded(m_messages, [this] { m_copied.end(); });
    m_end.endProgram();
}

} // namespace tamberly
