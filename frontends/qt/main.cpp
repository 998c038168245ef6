#include "dialog_font.h"
#include "file_size_signal.h"
#include "frm_gen.h"
#include "frm_save.h"
#include "guarded.h"
#include "locked_memory.h"
#include "main_window.h"
#include "process_hardening.h"
#include "qt_clipboard.h"
#include "qt_message_boxes.h"
#include "qt_printer.h"
#include "qt_program_end.h"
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
    // Locked before any password exists, and before the toolkit's own memory grows around it.
    tamberly::LockedArena::instance();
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

        tamberly::FrmGen window;
        tamberly::MainWindowPresenter presenter(window, services, state, saveDialogs);
        presenter.load();
        window.setEvents(presenter);
        window.show();
        return QApplication::exec();
    });
}
