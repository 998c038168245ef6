// The failures that carry the text the user is shown.

#pragma once

#include "texts.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace tamberly {

// A failed runtime operation (overflow, a file or drive that cannot be reached). It carries the
// Russian text the user is shown.
class RuntimeError : public std::runtime_error
{
public:
    explicit RuntimeError(std::u16string_view message)
        : std::runtime_error("runtime error"), m_message(message)
    {
    }

    const std::u16string& message() const noexcept { return m_message; }

private:
    std::u16string m_message;
};

class OverflowError : public RuntimeError
{
public:
    OverflowError() : RuntimeError(texts::OverflowText) {}
};

} // namespace tamberly
