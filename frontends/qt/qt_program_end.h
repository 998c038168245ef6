// The program-end seam through Qt.

#pragma once

#include "program_end.h"

namespace tamberly {

class QtProgramEnd final : public ProgramEnd
{
public:
    void endProgram() override;
};

} // namespace tamberly
