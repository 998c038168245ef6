// The services each program's main hands the windows.

#pragma once

#include "clock.h"
#include "services.h"
#include "system_drives.h"
#include "system_encoder.h"
#include "system_file_writer.h"
#include "system_folders.h"
#include "system_random_source.h"
#include "system_user_name.h"

namespace tamberly {

// The services the system itself gives, made for a program's main; the toolkit's own (message boxes,
// printer, program end, clipboard) come from its front end.
struct SystemServices
{
    SystemRandomSource random;
    SystemUserName userName;
    SystemDriveCatalogue drives;
    SystemFolderLister folders;
    SystemFileWriter files{&folders};
    SystemEncoder encoder;
    SteadyClock clock;

    Services with(MessageBoxes& messages, Printer& printer, ProgramEnd& programEnd, Clipboard& clipboard);
};

} // namespace tamberly
