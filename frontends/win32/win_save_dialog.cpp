// The Win32 save dialog: draws the save dialog and forwards the user's actions to the core.

#include "win_save_dialog.h"

#include "controls.h"
#include "described_controls.h"

#include <commctrl.h>

#include <algorithm>

namespace tamberly {

WinSaveDialog::WinSaveDialog(SaveDialogEvents& events) : m_events(events)
{
    create(L"TamberlyFrmSave", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, SaveDialog.caption,
           SaveDialog.clientWidth, SaveDialog.clientHeight);
    buildControls();
    rememberFocus(control(SaveDialogControl::FolderList));
}

void WinSaveDialog::buildControls()
{
    makeDescribedControls<SaveDialogControl>(*this, SaveDialogControls);

    // A folder name too long for the list shows whole in a tool tip asked for as the mouse rests.
    const HWND folders = control(SaveDialogControl::FolderList);
    addToolTipAskingText(toolTips(), folders);
    m_accessible = std::make_unique<FolderListServer>(folders, m_folderRows);
    SetWindowSubclass(folders, folderListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
}

WinSaveDialog::~WinSaveDialog()
{
    // The list outlives this object by the base's destructor; no message of its own reaches it after.
    RemoveWindowSubclass(control(SaveDialogControl::FolderList), folderListProcedure, 0);
}

HWND WinSaveDialog::control(SaveDialogControl control) const
{
    return GetDlgItem(handle(), controlId(control));
}

LRESULT WinSaveDialog::handleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TTN_GETDISPINFOW &&
            header->idFrom == reinterpret_cast<UINT_PTR>(control(SaveDialogControl::FolderList))) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // A name longer than the screen is wide wraps, so the tip shows all of it.
            const int maxWidth = longestTextWidth(handle());
            SendMessageW(toolTips(), TTM_SETMAXTIPWIDTH, 0, maxWidth);
            const auto tipFont = reinterpret_cast<HFONT>(SendMessageW(toolTips(), WM_GETFONT, 0, 0));
            m_toolTipText = wide(withLineBreaks(folderToolTip(folderUnderCursor()), tipFont, maxWidth));
            info->lpszText = m_toolTipText.data();
            return 0;
        }
        return defaultProcedure(message, wParam, lParam);
    }
    default:
        return defaultProcedure(message, wParam, lParam);
    }
}

void WinSaveDialog::onClose()
{
    // Not destroyed here: the dialog is discarded at the next Save, outside its own handler.
    m_events.closeBox();
}

void WinSaveDialog::onCommand(int commandId, int code, HWND)
{
    switch (commandId) {
    case IDOK:
        // Enter: it opens the highlighted folder in the folder list and presses nothing.
        if (GetFocus() == control(SaveDialogControl::FolderList))
            openHighlightedFolder();
        break;
    case controlId(SaveDialogControl::FolderList):
        if (code == LBN_DBLCLK)
            openHighlightedFolder();
        break;
    case controlId(SaveDialogControl::DriveList):
        if (code == CBN_DROPDOWN)
            widenDriveList();
        // Only the user's pick: a selection made from code sends no notification.
        if (code == CBN_SELCHANGE) {
            const LRESULT index = SendMessageW(control(SaveDialogControl::DriveList), CB_GETCURSEL, 0, 0);
            if (index != CB_ERR)
                m_events.drivePicked(static_cast<std::size_t>(index));
        }
        break;
    case controlId(SaveDialogControl::OkButton):
        if (code == BN_CLICKED)
            m_events.ok();
        break;
    case controlId(SaveDialogControl::CancelButton):
        if (code == BN_CLICKED)
            m_events.cancel();
        break;
    default:
        break;
    }
}

void WinSaveDialog::widenDriveList()
{
    // The open list is as wide as its longest entry, so volumes whose labels begin alike stay apart;
    // sized as it opens, it follows the font and the entries of that moment.
    const HWND list = control(SaveDialogControl::DriveList);
    const HDC dc = GetDC(list);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    int widest = 0;
    for (LRESULT entry = 0; entry < count; ++entry) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, entry, 0)) + 1, L'\0');
        const auto length = SendMessageW(list, CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(text.data()));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(std::max<LRESULT>(length, 0)), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    const int scrollBar = count > DriveListEntries ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    // The entries' own margins and the list's border on both sides.
    const int margins = 2 * (GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER) + 2);
    SendMessageW(list, CB_SETDROPPEDWIDTH, widest + margins + scrollBar, 0);
}

LRESULT CALLBACK WinSaveDialog::folderListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                                    UINT_PTR, DWORD_PTR data)
{
    auto* dialog = reinterpret_cast<WinSaveDialog*>(data);
    if (message == WM_GETOBJECT) {
        if (const LRESULT answered = dialog->m_accessible->answer(wParam, lParam))
            return answered;
    }
    if (message == WM_MOUSEMOVE) {
        // Over another entry the tip goes, so the next one asks for that entry's text.
        const int row = dialog->folderUnderCursor();
        if (row != dialog->m_toolTipRow) {
            dialog->m_toolTipRow = row;
            SendMessageW(dialog->toolTips(), TTM_POP, 0, 0);
        }
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

int WinSaveDialog::folderUnderCursor() const
{
    const HWND list = control(SaveDialogControl::FolderList);
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(list, &cursor);
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(cursor.x, cursor.y));
    // The high word is set when the point lies below the last entry.
    return HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit));
}

std::u16string WinSaveDialog::folderToolTip(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_folderRows.size())
        return {};
    const HWND list = control(SaveDialogControl::FolderList);
    const auto length = SendMessageW(list, LB_GETTEXTLEN, row, 0);
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    const HDC dc = GetDC(list);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(std::max<LRESULT>(length, 0)), &size);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    RECT client{};
    GetClientRect(list, &client);
    // An entry is drawn a few pixels in from the list's edge.
    const bool cut = size.cx + 2 * GetSystemMetrics(SM_CXEDGE) > client.right;
    return cut ? m_folderRows[static_cast<std::size_t>(row)].name : std::u16string();
}

void WinSaveDialog::openHighlightedFolder()
{
    const LRESULT index = SendMessageW(control(SaveDialogControl::FolderList), LB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<std::size_t>(index) >= m_folderRows.size())
        return;
    const NativePath& folder = m_folderRows[static_cast<std::size_t>(index)].path;
    if (opensAnotherFolder(m_folder, folder))
        m_events.folderOpened(folder);
}

void WinSaveDialog::setDrives(const std::vector<std::u16string>& texts)
{
    const HWND list = control(SaveDialogControl::DriveList);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& text : texts)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(text).c_str()));
}

void WinSaveDialog::setDriveIndex(std::size_t index)
{
    SendMessageW(control(SaveDialogControl::DriveList), CB_SETCURSEL, index, 0);
}

void WinSaveDialog::showFolder(const FolderListing& listing)
{
    const HWND list = control(SaveDialogControl::FolderList);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    FolderRows rows = folderRows(listing);
    for (const FolderRow& row : rows.rows)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(row.text).c_str()));
    m_folderRows = std::move(rows.rows);
    m_folder = listing.path;
    m_toolTipRow = -1;
    SendMessageW(list, LB_SETCURSEL, rows.current, 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    // Opening a folder from the list tells the newly opened one, as a move in the list would.
    m_accessible->tellFocus();
}

std::u16string WinSaveDialog::nameText() const
{
    return windowText(control(SaveDialogControl::NameBox));
}

std::u16string WinSaveDialog::purposeText() const
{
    return windowText(control(SaveDialogControl::PurposeBox));
}

bool WinSaveDialog::isChosen(FileOption option) const
{
    SaveDialogControl button = SaveDialogControl::TxtOption;
    switch (option) {
    case FileOption::Other:
        button = SaveDialogControl::OtherOption;
        break;
    case FileOption::Doc:
        button = SaveDialogControl::DocOption;
        break;
    case FileOption::Txt:
        break;
    }
    return SendMessageW(control(button), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void WinSaveDialog::show()
{
    ShowWindow(handle(), SW_SHOW);
    SetForegroundWindow(handle());
}

void WinSaveDialog::hide()
{
    ShowWindow(handle(), SW_HIDE);
}

std::unique_ptr<SaveDialogView> WinSaveDialogs::create(SaveDialogEvents& events)
{
    return std::make_unique<WinSaveDialog>(events);
}

} // namespace tamberly
