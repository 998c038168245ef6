// The Linux floor for the start-up and memory benchmarks: a bare Qt window with one button.

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.setFixedSize(438, 223);
    QPushButton button(QStringLiteral("Button"), &window);
    button.setGeometry(344, 8, 89, 33);
    QTimer timer;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timer") == 0) {
            timer.setTimerType(Qt::PreciseTimer);
            timer.setInterval(1);
            QObject::connect(&timer, &QTimer::timeout, [] {});
            timer.start();
        } else if (std::strcmp(argv[i], "--fonts") == 0) {
            // Lays out a text before the window is shown, as any window with a text box does; a bare
            // button leaves loading the font database until its first paint, after the map.
            (void)button.fontMetrics().horizontalAdvance(QStringLiteral("8"));
        }
    }
    window.show();
    return QApplication::exec();
}
