// The Qt windows' dialog font.

#pragma once

#include <QFont>

namespace tamberly {

// The default dialog font of both windows: a sans serif with the metrics of the classic 8-point
// dialog font, so that the captions fit the fixed twips layout.
QFont dialogFont();

} // namespace tamberly
