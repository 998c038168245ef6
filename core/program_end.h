// The program-end seam: closes both windows and ends the run.

#pragma once

namespace tamberly {

class ProgramEnd
{
public:
    virtual ~ProgramEnd() = default;
    // Every window closes and the event loop ends; no further handler runs.
    virtual void endProgram() = 0;
};

} // namespace tamberly
