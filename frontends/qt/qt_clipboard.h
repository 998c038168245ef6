#pragma once

#include "clipboard.h"
#include "secret_text.h"

#include <QMetaObject>

namespace tamberly {

// The system clipboard through Qt, on X11 and Wayland alike. A copied password goes there as plain
// text alone, beside the hint KDE's Klipper and other clipboard managers read to keep a secret out of
// their history. The text Qt serves from is the program's own copy in the locked arena, wiped once
// the clipboard holds something else.
class QtClipboard final : public Clipboard
{
public:
    QtClipboard();
    ~QtClipboard() override;
    QtClipboard(const QtClipboard&) = delete;
    QtClipboard& operator=(const QtClipboard&) = delete;

    ClipboardStamp putSecret(std::u16string_view text) override;
    ClipboardStamp stamp() override;
    void clear() override;

private:
    // Every change of the clipboard's content, this program's and any other's, as Qt reports it.
    ClipboardStamp m_changes = 0;
    QMetaObject::Connection m_watch;
    SecretText m_copy;
    ClipboardStamp m_copyStamp = 0;
};

} // namespace tamberly
