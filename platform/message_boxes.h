#pragma once

#include <QString>

namespace tamberly {

// The styles the program uses; the values are those of the classic message box API.
enum class MessageStyle { Plain = 0, Critical = 16, Question = 32, Information = 64 };

inline const QString ApplicationTitle = QStringLiteral("Tamberly");

// A modal box with one OK button. The caller waits until the user closes it; timers go on meanwhile.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // An empty title shows the application title.
    virtual void show(const QString& text, MessageStyle style, const QString& title = {}) = 0;
};

class QtMessageBoxes final : public MessageBoxes
{
public:
    void show(const QString& text, MessageStyle style, const QString& title = {}) override;
};

} // namespace tamberly
