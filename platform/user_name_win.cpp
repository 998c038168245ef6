#include "user_name.h"

#include <windows.h>
#include <winnetwk.h>

namespace tamberly {

QString lookupUserName()
{
    constexpr int BufferLength = 255;
    const QString blanks(BufferLength, QLatin1Char(' '));
    QByteArray ansi = blanks.toLocal8Bit(); // 255 bytes; QByteArray keeps a NUL after them
    DWORD length = BufferLength;
    // The status is not checked: a failed call leaves the blanks, and no NUL means no name.
    WNetGetUserA(nullptr, ansi.data(), &length);
    QString nameBuffer = QString::fromLocal8Bit(QByteArrayView(ansi.constData(), ansi.size()));
    nameBuffer = nameBuffer.leftJustified(BufferLength, QLatin1Char(' '), true);
    const qsizetype nul = nameBuffer.indexOf(QChar(0));
    if (nul < 0)
        return {};
    return nameBuffer.left(nul);
}

} // namespace tamberly
