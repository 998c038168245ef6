#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tamberly {

// The core speaks UTF-16, as QString does: conversions copy and change nothing.
inline QString qt(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// A QString over the core's own buffer, copying nothing: for a password, whose buffer is locked and
// wiped. It lasts only as long as the buffer holds the text.
inline QString qtOver(std::u16string_view text)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

inline std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

} // namespace tamberly
