// The save dialog's behaviour: drives, folders, the file's name and type, OK and Cancel.

#include "save_dialog.h"

#include "guarded.h"
#include "native_path.h"
#include "password_file.h"
#include "path_style.h"
#include "save_target.h"
#include "secret_text.h"
#include "texts.h"
#include "windows_file_names.h"

namespace tamberly {

SaveDialogPresenter::SaveDialogPresenter(SaveDialogFactory& factory, const Services& services,
                                         PasswordSource password)
    : m_services(services), m_password(std::move(password)), m_view(factory.create(*this))
{
    // Before the load step: the drive and the folder of the working folder.
    const NativePath working = m_services.folders.workingFolder();
    m_drives = m_services.drives.drives();
    std::vector<std::u16string> texts;
    texts.reserve(m_drives.size());
    for (const Drive& drive : m_drives)
        texts.push_back(drive.text);
    m_view->setDrives(texts);
    m_driveIndex = driveIndexOf(m_drives, shownPath(working));
    m_view->setDriveIndex(m_driveIndex);
    try {
        openFolder(working);
    } catch (const RuntimeError& error) {
        m_workingFolderFailure = error.message();
    }
}

void SaveDialogPresenter::load()
{
    // With fewer than two drives there is no second entry to move to.
    if (m_drives.size() > 1)
        selectDrive(1);
    // An unreadable working folder is told only where the folder list still stands on it, showing
    // nothing: the second entry is its own drive, or could not be read either. A list that moved to
    // another drive shows that drive, as after any load step.
    if (m_workingFolderFailure && m_folderPath.empty())
        m_services.messages.show(*m_workingFolderFailure, MessageStyle::Critical);
}

void SaveDialogPresenter::show()
{
    m_view->show();
}

void SaveDialogPresenter::selectDrive(std::size_t index)
{
    // Like the drive list itself: a new selection runs the drive change to its end, the same one
    // runs nothing.
    if (index == m_driveIndex)
        return;
    m_driveIndex = index;
    m_view->setDriveIndex(index);
    driveChange();
}

void SaveDialogPresenter::drivePicked(std::size_t index)
{
    guarded(m_services.messages, [&] {
        if (index == m_driveIndex)
            return;
        m_driveIndex = index;
        driveChange();
    });
}

void SaveDialogPresenter::driveChange()
{
    if (m_driveIndex >= m_drives.size())
        return;
    const Drive drive = m_drives[m_driveIndex];
    try {
        openFolder(pathOfText(drive.root));
        if (m_services.drives.isCdRom(drive))
            m_services.messages.show(texts::CdRomWarning, MessageStyle::Critical);
    } catch (const RuntimeError&) {
        recoverFromUnreadableDrive();
    }
}

void SaveDialogPresenter::recoverFromUnreadableDrive()
{
    // Re-enters the drive change for the second entry when that changes the selection.
    if (m_drives.size() > 1)
        selectDrive(1);
    m_services.messages.show(texts::DriveUnavailable, MessageStyle::Critical);
}

void SaveDialogPresenter::openFolder(const NativePath& folder)
{
    // Reads first: an unreadable folder leaves the list as it was.
    FolderListing listing = m_services.folders.list(folder);
    m_folderPath = listing.path;
    m_view->showFolder(listing);
}

void SaveDialogPresenter::folderOpened(const NativePath& path)
{
    guarded(m_services.messages, [&] {
        if (opensAnotherFolder(m_folderPath, path))
            openFolder(path);
    });
}

void SaveDialogPresenter::ok()
{
    guarded(m_services.messages, [this] {
        // The dialog is modeless: the main window's Clear may have emptied the box since Save.
        const SecretString password = m_password();
        if (password.empty()) {
            m_services.messages.show(texts::EmptySave, MessageStyle::Question);
            return;
        }
        std::u16string_view extension = u".txt";
        const std::u16string name = m_view->nameText();
        if (m_view->isChosen(FileOption::Doc))
            extension = u".doc";
        if (!m_view->isChosen(FileOption::Txt) && !m_view->isChosen(FileOption::Doc) &&
            m_view->isChosen(FileOption::Other))
            extension = u"";
        const std::u16string fileName = name + std::u16string(extension);
        const std::u16string purpose = m_view->purposeText();

        // A refusal writes nothing and leaves the dialog as it is, so the user can mend the text.
        if (m_folderPath.empty()) {
            m_services.messages.show(texts::NoFolderText, MessageStyle::Critical);
            return;
        }
        for (const auto refusal : {fileNameRefusal(fileName), purposeRefusal(purpose)}) {
            if (refusal) {
                m_services.messages.show(*refusal, MessageStyle::Critical);
                return;
            }
        }
        // Names a Windows folder cannot hold are refused before anything is written.
        if constexpr (NativePathStyle == PathStyle::Windows) {
            if (const auto refusal = windowsFileNameRefusal(fileName)) {
                m_services.messages.show(*refusal, MessageStyle::Critical);
                return;
            }
        }
        const NativePath target = targetPath(m_folderPath, fileName);
        const SecretBytes content = passwordFileContent(m_services.encoder, purpose, password);
        WriteOutcome outcome;
        try {
            outcome = m_services.files.replaceFile(
                target, {reinterpret_cast<const unsigned char*>(content.data()), content.size()});
        } catch (const OldFileLeft& left) {
            // Saved all the same, so the program ends as after any save; the user learns what to
            // remove.
            m_services.messages.show(oldFileLeftMessage(target, left), MessageStyle::Critical);
            m_services.programEnd.endProgram();
            return;
        } catch (const EmptiedFileLeft& left) {
            m_services.messages.show(emptiedFileLeftMessage(target, left), MessageStyle::Critical);
            m_services.programEnd.endProgram();
            return;
        } catch (const FileWriteError& error) {
            m_services.messages.show(cannotSaveMessage(target, error), MessageStyle::Critical);
            return;
        }
        m_services.messages.show(savedMessage(target, outcome), MessageStyle::Information);
        m_services.programEnd.endProgram();
    });
}

void SaveDialogPresenter::cancel()
{
    m_view->hide();
}

void SaveDialogPresenter::closeBox()
{
    m_closed = true;
    m_view->hide();
}

} // namespace tamberly
