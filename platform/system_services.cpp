// The services each program's main hands the windows.

#include "system_services.h"

namespace tamberly {

Services SystemServices::with(MessageBoxes& messages, Printer& printer, ProgramEnd& programEnd,
                              Clipboard& clipboard)
{
    // files holds a pointer to this object's folders, so both are handed over from the same
    // object: a lister from elsewhere would show folders this writer knows nothing of.
    return {.messages = messages,
            .printer = printer,
            .userName = userName,
            .random = random,
            .programEnd = programEnd,
            .drives = drives,
            .folders = folders,
            .files = files,
            .encoder = encoder,
            .clipboard = clipboard,
            .clock = clock};
}

} // namespace tamberly
