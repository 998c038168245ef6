// The program-end seam through Qt.

#include "qt_program_end.h"

#include <QApplication>
#include <QWidget>

namespace tamberly {

void QtProgramEnd::endProgram()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->hide();
    QCoreApplication::exit(0);
}

} // namespace tamberly
