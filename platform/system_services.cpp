#include "system_services.h"

namespace tamberly {

Services SystemServices::with(MessageBoxes& messages, Printer& printer, ProgramEnd& programEnd,
                              Clipboard& clipboard)
{
    return {messages, printer, userName, random,    programEnd, drives,
            folders,  files,   encoder,  clipboard, clock};
}

} // namespace tamberly
