// Tests of the Win32 program end.

#include "view_helpers.h"
#include "win_main_window.h"
#include "win_program_end.h"
#include "win_save_dialog.h"

#include <doctest/doctest.h>

namespace tamberly::testing {

// The windows are checked before any message is taken from the queue, so hiding and disabling must
// happen within endProgram itself and not in a message it posts.
TEST_CASE("program end closes both windows at once and ends the message loop")
{
    struct Row
    {
        const char* name;
        bool dialogShown;
    };
    const Row rows[] = {{"with the save dialog shown", true}, {"with the save dialog hidden", false}};
    for (const Row& row : rows) {
        SUBCASE(row.name)
        {
            IgnoredMainWindowEvents mainEvents;
            IgnoredSaveDialogEvents saveEvents;
            WinMainWindow window;
            WinSaveDialog dialog(saveEvents);
            window.setEvents(mainEvents);
            window.show();
            if (row.dialogShown)
                dialog.show();

            WinProgramEnd().endProgram();
            for (const HWND closed : {window.handle(), dialog.handle()}) {
                CHECK_FALSE(IsWindowVisible(closed));
                // No click or key already on its way reaches a handler.
                CHECK_FALSE(IsWindowEnabled(closed));
            }
            MSG message{};
            bool quit = false;
            // PeekMessageW returns false on an empty queue, so a missing WM_QUIT fails the check
            // where GetMessageW would wait for ever. Taking WM_QUIT out also keeps it from ending
            // the message loop of a later test. The other messages are dropped without being
            // dispatched.
            while (!quit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                quit = message.message == WM_QUIT;
            CHECK(quit);
        }
    }
}

} // namespace tamberly::testing
