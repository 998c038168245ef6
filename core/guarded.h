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

// A whole run of the program through the same boundary: a failure before the event loop, such as a
// random source the system refuses, is told in a critical box and the run ends with code 1.
template <typename Run> int guardedRun(MessageBoxes& messages, Run&& run)
{
    int code = 1;
    guarded(messages, [&] { code = std::forward<Run>(run)(); });
    return code;
}

} // namespace tamberly
