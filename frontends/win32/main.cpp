#include "bcrypt_random_source.h"
#include "file_writer_win.h"
#include "frm_gen.h"
#include "frm_save.h"
#include "guarded.h"
#include "main_window.h"
#include "process_hardening.h"
#include "system_drives.h"
#include "system_encoder.h"
#include "system_folders.h"
#include "system_user_name.h"
#include "win_clipboard.h"
#include "win_message_boxes.h"
#include "win_printer.h"
#include "win_program_end.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before any password exists.
    tamberly::hardenProcess();
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    tamberly::WinMessageBoxes messages;
    return tamberly::guardedRun(messages, [&] {
        tamberly::BcryptRandomSource random;
        tamberly::WinPrinter printer;
        tamberly::SystemUserName userName;
        tamberly::WinProgramEnd programEnd;
        tamberly::SystemDriveCatalogue drives;
        tamberly::SystemFolderLister folders;
        tamberly::WinFileWriter files;
        tamberly::SystemEncoder encoder;
        tamberly::WinClipboard clipboard;
        tamberly::SteadyClock clock;
        const tamberly::Services services{messages, printer, userName, random,    programEnd, drives,
                                          folders,  files,   encoder,  clipboard, clock};
        tamberly::ProgramState state;
        tamberly::WinSaveDialogs saveDialogs;

        tamberly::FrmGen window;
        tamberly::MainWindowPresenter presenter(window, services, state, saveDialogs);
        presenter.load();
        window.setEvents(presenter);
        window.show();
        return tamberly::Window::runMessageLoop();
    });
}
