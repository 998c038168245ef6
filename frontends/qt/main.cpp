// The Linux program's start: the system's services, the Qt windows and the event loop.

#include "dialog_font.h"
#include "file_size_signal.h"
#include "guarded.h"
#include "main_window.h"
#include "process_hardening.h"
#include "qt_clipboard.h"
#include "qt_main_window.h"
#include "qt_message_boxes.h"
#include "qt_printer.h"
#include "qt_program_end.h"
#include "qt_save_dialog.h"
#include "qt_text.h"
#include "system_services.h"
#include "tamberly_config.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Before anything is written: a file-size limit is then a failure the program reports.
    tamberly::ignoreFileSizeSignal();
    // Before any password exists.
    tamberly::hardenProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamberly"));
    QApplication::setApplicationVersion(QStringLiteral(TAMBERLY_VERSION));
    QApplication::setFont(tamberly::dialogFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tamberly/tamberly-32.png")));

    tamberly::QtMessageBoxes messages;
    return tamberly::guardedRun(messages, [&] {
        tamberly::SystemServices system;
        tamberly::QtPrinter printer;
        tamberly::QtProgramEnd programEnd;
        tamberly::QtClipboard clipboard;
        const tamberly::Services services = system.with(messages, printer, programEnd, clipboard);
        tamberly::ProgramState state;
        tamberly::QtSaveDialogs saveDialogs;

        tamberly::QtMainWindow window;
        tamberly::MainWindowPresenter presenter(window, services, state, saveDialogs);
        presenter.load();
        window.setEvents(presenter);
        window.show();
        return QApplication::exec();
    });
}
