#pragma once

#include "drive_catalogue.h"
#include "message_boxes.h"
#include "printer.h"
#include "program_end.h"
#include "random_source.h"
#include "user_name.h"

namespace tamberly {

// Every outside effect the windows use. The application hands them the real ones; tests hand them
// recording fakes.
struct Runtime
{
    MessageBoxes& messages;
    Printer& printer;
    UserNameSource& userName;
    RandomSource& random;
    ProgramEnd& programEnd;
    DriveCatalogue& drives;
};

} // namespace tamberly
