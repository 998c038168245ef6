#pragma once

#include <QString>

#include <stdexcept>

namespace tamberly {

// A failed runtime operation (overflow, a file or drive that cannot be reached). It carries the
// Russian text the user is shown.
class RuntimeError : public std::runtime_error
{
public:
    explicit RuntimeError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

class OverflowError : public RuntimeError
{
public:
    OverflowError() : RuntimeError(QStringLiteral("Переполнение: число вне допустимого диапазона.")) {}
};

} // namespace tamberly
