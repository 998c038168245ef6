// The Qt windows' dialog font.

#include "dialog_font.h"

#include <QStringList>

namespace tamberly {

QFont dialogFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Tahoma"),
                      QStringLiteral("MS Sans Serif")});
    font.setPixelSize(11);
    return font;
}

} // namespace tamberly
