// What MSAA clients learn of the Win32 save dialog's folder list: its rows as outline items.

#pragma once

#include "folder_listing.h"

#include <windows.h>

#include <oleacc.h>

#include <vector>

namespace tamberly {

class FolderListAccessible;

// The folder list's accessible object: an outline whose items are the rows, each with its whole name,
// its level as the value (as tree views give it), what the core says of it as the description, and
// expanded or collapsed for open or not. Made on the first WM_GETOBJECT and kept by the dialog, which
// cuts it off from the rows before they go.
class FolderListServer
{
public:
    FolderListServer(HWND list, const std::vector<FolderRow>& rows);
    ~FolderListServer();

    FolderListServer(const FolderListServer&) = delete;
    FolderListServer& operator=(const FolderListServer&) = delete;

    // The answer to WM_GETOBJECT for the list's client area; 0 (the list's own) for other objects.
    LRESULT answer(WPARAM wParam, LPARAM lParam);
    // The object WM_GETOBJECT hands out, made when first asked for; kept by the server, not AddRef'd.
    IAccessible* object();
    // Tells a client that the highlighted row has the focus, as a list tells of a move of its own.
    void tellFocus() const;

private:
    HWND m_list;
    const std::vector<FolderRow>& m_rows;
    FolderListAccessible* m_object = nullptr;
};

} // namespace tamberly
