// Runs a window's handler so that any failure ends in a message box, never in the program's end.

#pragma once

#include "message_boxes.h"
#include "runtime_error.h"
#include "texts.h"
#include "utf.h"

#include <exception>
#include <utility>

namespace tamberly {

// What the user is told of the exception being handled: a runtime error's own text, else that the
// program failed inside, with what is known. Call it inside a catch block.
inline std::u16string currentFailureMessage()
{
    try {
        throw;
    } catch (const RuntimeError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return std::u16string(texts::InternalError) + fromUtf8(error.what());
    } catch (...) {
        return std::u16string(texts::InternalError) + std::u16string(texts::UnknownError);
    }
}

// Every handler runs through this: a failure ends in a critical box, never in the toolkit's event
// loop, not even a failure of that box.
template <typename Handler> void guarded(MessageBoxes& messages, Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        try {
            messages.show(currentFailureMessage(), MessageStyle::Critical);
        } catch (...) {
            // Nothing is left to tell the user with.
        }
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
