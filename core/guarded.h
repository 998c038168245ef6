#pragma once

#include "message_boxes.h"
#include "runtime_error.h"
#include "texts.h"
#include "utf.h"

#include <exception>
#include <utility>

namespace tamberly {

// Every handler runs through this: a runtime error ends in a critical box, never in the toolkit's
// event loop.
template <typename Handler> void guarded(MessageBoxes& messages, Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const RuntimeError& error) {
        messages.show(error.message(), MessageStyle::Critical);
    } catch (const std::exception& error) {
        messages.show(std::u16string(texts::InternalError) + fromUtf8(error.what()), MessageStyle::Critical);
    }
}

} // namespace tamberly
