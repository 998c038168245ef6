// The Windows program's start: the system's services, the Win32 windows and the message loop.

#include "guarded.h"
#include "locked_memory.h"
#include "main_window.h"
#include "process_hardening.h"
#include "system_services.h"
#include "win_clipboard.h"
#include "win_main_window.h"
#include "win_message_boxes.h"
#include "win_printer.h"
#include "win_program_end.h"
#include "win_save_dialog.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before any password exists.
    tamberly::hardenProcess();
    // Its pages are locked now, while the working set is small.
    tamberly::LockedArena::instance();
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    tamberly::WinMessageBoxes messages;
    return tamberly::guardedRun(messages, [&] {
        tamberly::SystemServices system;
        tamberly::WinPrinter printer;
        tamberly::WinProgramEnd programEnd;
        tamberly::WinClipboard clipboard;
        const tamberly::Services services = system.with(messages, printer, programEnd, clipboard);
        tamberly::ProgramState state;
        tamberly::WinSaveDialogs saveDialogs;

        tamberly::WinMainWindow window;
        tamberly::MainWindowPresenter presenter(window, services, state, saveDialogs);
        presenter.load();
        window.setEvents(presenter);
        window.show();
        return tamberly::Window::runMessageLoop();
    });
}
