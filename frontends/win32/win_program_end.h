// The program-end seam through Win32.

#pragma once

#include "program_end.h"

namespace tamberly {

// Hides every window of the program at once and ends the message loop; the windows go with the
// objects that own them.
class WinProgramEnd final : public ProgramEnd
{
public:
    void endProgram() override;
};

} // namespace tamberly
