#pragma once

#include <QListWidget>

namespace tamberly {

// The save dialog's folder list: the folders from the root down to the current one, indented, then
// the current folder's subfolders by name. Opening one (double-click or Enter) makes it current;
// a folder that is only highlighted is not the current one.
class FolderList : public QListWidget
{
    Q_OBJECT

public:
    explicit FolderList(QWidget* parent = nullptr);

    // The current folder's full path; it ends in a separator only at a root.
    QString path() const { return m_path; }
    // Throws RuntimeError when the folder cannot be read; the list then stays as it was.
    void setPath(const QString& folder);

Q_SIGNALS:
    // The user opened a folder; the owner makes it current and reports a failure.
    void openRequested(const QString& folder);

private:
    QString m_path;
};

} // namespace tamberly
