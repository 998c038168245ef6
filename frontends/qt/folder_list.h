#pragma once

#include "folder_listing.h"

#include <QListWidget>

namespace tamberly {

// The save dialog's folder list: the folders from the root down to the current one, indented, then
// the current folder's subfolders. Opening one (double-click or Enter) asks for it to become current;
// a folder that is only highlighted is not the current one.
class FolderList : public QListWidget
{
    Q_OBJECT

public:
    explicit FolderList(QWidget* parent = nullptr);

    void showListing(const FolderListing& listing);
    QString path() const { return m_path; }

Q_SIGNALS:
    void openRequested(const QString& folder);

private:
    void showCutNamesWhole();

    QString m_path;
};

} // namespace tamberly
