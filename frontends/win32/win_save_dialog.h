// The Win32 save dialog: draws the save dialog and forwards the user's actions to the core.

#pragma once

#include "folder_list_accessible.h"
#include "native_path.h"
#include "save_dialog.h"
#include "window.h"

#include <memory>
#include <string>
#include <vector>

namespace tamberly {

// The save dialog: modeless and without an owner, so the main window stays usable; a fixed border
// and a close box only.
class WinSaveDialog final : public Window, public SaveDialogView
{
public:
    explicit WinSaveDialog(SaveDialogEvents& events);
    ~WinSaveDialog() override;

    WinSaveDialog(const WinSaveDialog&) = delete;
    WinSaveDialog& operator=(const WinSaveDialog&) = delete;

    // A control of the save dialog, by its place in the window's description.
    HWND control(SaveDialogControl control) const;
    // The folder list's accessible object, as a screen reader gets it through WM_GETOBJECT; the
    // dialog keeps it.
    IAccessible* folderListAccessible() const { return m_accessible->object(); }
    // The whole name of the folder list's entry, where the list is too narrow to show it; else empty.
    std::u16string folderToolTip(int row) const;

    void setDrives(const std::vector<std::u16string>& texts) override;
    void setDriveIndex(std::size_t index) override;
    void showFolder(const FolderListing& listing) override;
    std::u16string nameText() const override;
    std::u16string purposeText() const override;
    bool isChosen(FileOption option) const override;
    void show() override;
    void hide() override;

protected:
    void onCommand(int id, int code, HWND from) override;
    void onClose() override;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void buildControls();
    void openHighlightedFolder();
    void widenDriveList();
    static LRESULT CALLBACK folderListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                                UINT_PTR, DWORD_PTR data);
    int folderUnderCursor() const;

    SaveDialogEvents& m_events;
    NativePath m_folder;
    // The folder list's rows, in its order.
    std::vector<FolderRow> m_folderRows;
    // What screen readers learn of those rows.
    std::unique_ptr<FolderListServer> m_accessible;
    int m_toolTipRow = -1;
    std::wstring m_toolTipText;
};

// Makes each new save dialog as a window of its own.
class WinSaveDialogs final : public SaveDialogFactory
{
public:
    std::unique_ptr<SaveDialogView> create(SaveDialogEvents& events) override;
};

} // namespace tamberly
