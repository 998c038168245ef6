// The Qt save dialog's folder list.

#pragma once

#include "folder_listing.h"
#include "native_path.h"

#include <QListWidget>

#include <vector>

namespace tamberly {

// The save dialog's folder list: the folders from the root down to the current one, indented, then
// the current folder's subfolders. Opening one (double-click or Enter) asks for it to become current;
// a folder that is only highlighted is not the current one. Each entry opens the folder by the path
// the system gave, whatever its shown name.
class FolderList : public QListWidget
{
    Q_OBJECT

public:
    explicit FolderList(QWidget* parent = nullptr);

    void showListing(const FolderListing& listing);
    const NativePath& path() const { return m_path; }
    // The rows shown, in the list's order.
    const std::vector<FolderRow>& rows() const { return m_rows; }

Q_SIGNALS:
    void openRequested(const NativePath& folder);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void showCutNamesWhole();

    NativePath m_path;
    std::vector<FolderRow> m_rows;
};

} // namespace tamberly
