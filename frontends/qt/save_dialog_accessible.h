// What a screen reader learns of the Qt save dialog: the window as a dialog, the folders as a tree.

#pragma once

namespace tamberly {

class FolderList;

// Screen readers hear the save dialog as a dialog and its folder list as a tree of folders; once for
// the application, before either is first asked for.
void installSaveDialogAccessibility();

// The folder list shows other folders: a screen reader asks for them afresh, under new ids, so none
// of the old folders' names comes back from its cache.
void renewFolderItems(FolderList* list);

} // namespace tamberly
