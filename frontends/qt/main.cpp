#include "dialog_font.h"
#include "file_size_signal.h"
#include "file_writer_posix.h"
#include "frm_gen.h"
#include "frm_save.h"
#include "guarded.h"
#include "main_window.h"
#include "process_hardening.h"
#include "qt_clipboard.h"
#include "qt_message_boxes.h"
#include "qt_printer.h"
#include "qt_program_end.h"
#include "qt_text.h"
#include "sodium_random_source.h"
#include "system_drives.h"
#include "system_encoder.h"
#include "system_folders.h"
#include "system_user_name.h"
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
        tamberly::SodiumRandomSource random;
        tamberly::QtPrinter printer;
        tamberly::SystemUserName userName;
        tamberly::QtProgramEnd programEnd;
        tamberly::SystemDriveCatalogue drives;
        tamberly::SystemFolderLister folders;
        tamberly::PosixFileWriter files;
        tamberly::SystemEncoder encoder;
        tamberly::QtClipboard clipboard;
        tamberly::SteadyClock clock;
        const tamberly::Services services{messages, printer, userName, random,    programEnd, drives,
                                          folders,  files,   encoder,  clipboard, clock};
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
