#pragma once

#include "message_boxes.h"
#include "runtime_error.h"

#include <exception>
#include <utility>

namespace tamberly {

// Every handler runs through this: a runtime error ends in a critical box, never in Qt's event loop.
template <typename Handler> void guarded(MessageBoxes& messages, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const RuntimeError& error) {
        messages.show(error.message(), MessageStyle::Critical);
    } catch (const std::exception& error) {
        messages.show(QStringLiteral("Внутренняя ошибка программы: ") + QString::fromLocal8Bit(error.what()),
                      MessageStyle::Critical);
    }
}

} // namespace tamberly
