// The Linux program's start: the system's services, the Qt windows and the event loop.

#include "dialog_font.h"
#include "file_size_signal.h"
#include "guarded.h"
#include "locked_memory.h"
#include "main_window.h"
#include "process_hardening.h"
#include "qt_clipboard.h"
#include "qt_main_window.h"
#include "qt_message_boxes.h"
#include "qt_printer.h"
#include "qt_program_end.h"
#include "qt_save_dialog.h"
#include "qt_text.h"
#include "session_bus.h"
#include "system_services.h"
#include "tamberly_config.h"
#include "toolkit_translation.h"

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
    // Before the toolkit can ask for a bus.
    tamberly::useOnlyARunningSessionBus();
    // The program reads no command line, so Qt sees none either (-qwindowtitle, -reverse, -platform
    // and the like); the platform's environment variables still reach it. Qt keeps both for as long
    // as the application lives.
    char programName[] = "tamberly";
    char* qtArguments[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    int qtArgumentCount = 1;
    QApplication app(qtArgumentCount, qtArguments);
    QApplication::setApplicationName(QStringLiteral("Tamberly"));
    QApplication::setApplicationVersion(QStringLiteral(TAMBERLY_VERSION));
    QApplication::setFont(tamberly::dialogFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tamberly/tamberly-32.png")));
    // The program speaks Russian in any session, and so do the toolkit's menus and buttons.
    tamberly::installToolkitTranslation(app);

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
