/*
 * Sets up the Qt application, then the message boxes, then the services that Runtime gathers for
 * the main window. The window gets that runtime with the program state, and the Qt event loop
 * supplies the exit code. A RuntimeError leaving the try block becomes a critical message and exit
 * code 1.
 */
#include "dialog_font.h"
#include "drive_catalogue.h"
#include "frm_gen.h"
#include "message_boxes.h"
#include "printer.h"
#include "program_end.h"
#include "runtime_error.h"
#include "sodium_random_source.h"
#include "tamberly_config.h"
#include "user_name.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamberly"));
    QApplication::setApplicationVersion(QStringLiteral(TAMBERLY_VERSION));
    QApplication::setFont(tamberly::dialogFont());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tamberly/tamberly-32.png")));

    // Declared outside the try block so that the handler can still use it once the window and the
    // services are destroyed.
    tamberly::QtMessageBoxes messages;
    try {
        tamberly::SodiumRandomSource random;
        tamberly::SystemPrinter printer;
        tamberly::SystemUserName userName;
        tamberly::QtProgramEnd programEnd;
        tamberly::SystemDriveCatalogue drives;
        tamberly::Runtime runtime{messages, printer, userName, random, programEnd, drives};
        tamberly::ProgramState state;

        tamberly::FrmGen window(runtime, state);
        window.show();
        return QApplication::exec();
    } catch (const tamberly::RuntimeError& error) {
        messages.show(error.message(), tamberly::MessageStyle::Critical);
        return 1;
    }
}
