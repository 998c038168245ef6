// Every outside effect the windows use, handed to them in one bundle.

#pragma once

#include "clipboard.h"
#include "clock.h"
#include "drive_catalogue.h"
#include "encoder.h"
#include "file_writer.h"
#include "folder_listing.h"
#include "message_boxes.h"
#include "printer.h"
#include "program_end.h"
#include "random_source.h"
#include "user_name.h"

namespace tamberly {

// Every outside effect the windows use. The program hands them the real ones; tests hand them
// recording fakes.
struct Services
{
    MessageBoxes& messages;
    Printer& printer;
    UserNameSource& userName;
    RandomSource& random;
    ProgramEnd& programEnd;
    DriveCatalogue& drives;
    FolderLister& folders;
    FileWriter& files;
    Windows1251Encoder& encoder;
    Clipboard& clipboard;
    Clock& clock;
};

} // namespace tamberly
