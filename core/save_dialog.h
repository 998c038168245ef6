#pragma once

#include "folder_listing.h"
#include "native_path.h"
#include "services.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamberly {

// The file type options, in tab order.
enum class FileOption { Other, Doc, Txt };

// What the save dialog shows and what the user typed and chose in it. It starts with the initial
// texts and the .txt option chosen.
class SaveDialogView
{
public:
    virtual ~SaveDialogView() = default;

    virtual void setDrives(const std::vector<std::u16string>& texts) = 0;
    // A change made from code: the view reports no pick for it.
    virtual void setDriveIndex(std::size_t index) = 0;
    virtual void showFolder(const FolderListing& listing) = 0;
    virtual std::u16string nameText() const = 0;
    virtual std::u16string purposeText() const = 0;
    virtual bool isChosen(FileOption option) const = 0;
    // Modeless, without an owner window.
    virtual void show() = 0;
    virtual void hide() = 0;
};

// The user's actions in the save dialog, as its view reports them.
class SaveDialogEvents
{
public:
    virtual ~SaveDialogEvents() = default;

    virtual void drivePicked(std::size_t index) = 0;
    virtual void folderOpened(const NativePath& path) = 0;
    virtual void ok() = 0;
    virtual void cancel() = 0;
    // The window system closes the window; it is discarded with everything in it.
    virtual void closeBox() = 0;
};

// The front end makes the dialog's window, which reports to the given events.
class SaveDialogFactory
{
public:
    virtual ~SaveDialogFactory() = default;
    virtual std::unique_ptr<SaveDialogView> create(SaveDialogEvents& events) = 0;
};

// The save dialog's behaviour: its start, load step, drive change with its trap and recovery, the
// folder list, Cancel, the close box and OK.
class SaveDialogPresenter final : public SaveDialogEvents
{
public:
    using PasswordSource = std::function<SecretString()>;

    // Starts on the drive and folder of the working folder.
    SaveDialogPresenter(SaveDialogFactory& factory, const Services& services, PasswordSource password);

    // Moves to the second drive before the dialog is first shown; when the working folder could not
    // be read, it moves on as from an unreadable drive and says so.
    void load();
    void show();

    void drivePicked(std::size_t index) override;
    void folderOpened(const NativePath& path) override;
    void ok() override;
    void cancel() override;
    void closeBox() override;

    bool closed() const { return m_closed; }
    std::size_t driveIndex() const { return m_driveIndex; }
    const NativePath& folderPath() const { return m_folderPath; }

private:
    void selectDrive(std::size_t index);
    void driveChange();
    void recoverFromUnreadableDrive();
    void openFolder(const NativePath& folder);

    Services m_services;
    PasswordSource m_password;
    std::unique_ptr<SaveDialogView> m_view;
    std::vector<Drive> m_drives;
    std::size_t m_driveIndex = 0;
    NativePath m_folderPath; // empty until a folder could be listed
    std::optional<std::u16string> m_workingFolderFailure;
    bool m_closed = false;
};

} // namespace tamberly
