#pragma once

// The core tests' fake windows and program, over the shared stand-ins.
#include "readable.h"
#include "stand_ins.h"

#include <doctest/doctest.h>

namespace tamberly::testing {

// The main window as its view holds it: starting values as the window is created, and the texts and
// check box values the user typed and set.
class FakeMainWindowView final : public MainWindowView
{
public:
    void setCaption(std::u16string_view text) override { caption = text; }
    std::u16string lengthText() const override { return length; }
    CheckValue randomLengthValue() const override { return randomLength; }
    CheckValue euphonyValue() const override { return euphony; }
    SecretString passwordText() const override { return SecretString(password); }
    SecretString selectedPasswordText() const override
    {
        return SecretString(
            std::u16string_view(password).substr(std::min(selectionStart, password.size()), selectionLength));
    }
    // A new text drops the selection, as the password box does.
    void setPasswordText(std::u16string_view text) override
    {
        password = text;
        selectionStart = selectionLength = 0;
    }
    void setLengthInputVisible(bool visible) override
    {
        lengthInputVisible = visible;
        ++visibilitySets;
    }
    void stopTicking() override { ++tickingStops; }

    std::u16string caption = u"Генератор паролей";
    std::u16string length = u"8";
    CheckValue randomLength = CheckValue::Unchecked;
    CheckValue euphony = CheckValue::Checked;
    std::u16string password;
    // What the user selected in the password box.
    std::size_t selectionStart = 0;
    std::size_t selectionLength = 0;
    bool lengthInputVisible = true;
    int visibilitySets = 0;
    int tickingStops = 0;
};

// The save dialog as its view holds it. The user's actions go to the presenter as the real window
// reports them; what the presenter sets is recorded in order.
class FakeSaveDialogView final : public SaveDialogView
{
public:
    FakeSaveDialogView(SaveDialogEvents& events, int& destroyed) : m_events(events), m_destroyed(destroyed) {}
    ~FakeSaveDialogView() override { ++m_destroyed; }

    void setDrives(const std::vector<std::u16string>& texts) override { driveTexts = texts; }
    void setDriveIndex(std::size_t index) override
    {
        driveIndex = index;
        driveIndexSets.push_back(index);
    }
    void showFolder(const FolderListing& shown) override
    {
        listing = shown;
        shownFolders.push_back(spelt(shown.path));
    }
    std::u16string nameText() const override { return name; }
    std::u16string purposeText() const override { return purpose; }
    bool isChosen(FileOption option) const override { return option == chosen; }
    void show() override
    {
        visible = true;
        ++shows;
    }
    void hide() override { visible = false; }

    // The user picks an entry of the drive list, the one already selected included.
    void pickDrive(std::size_t index)
    {
        driveIndex = index;
        m_events.drivePicked(index);
    }
    // The user opens an entry the folder list shows, by the name it shows.
    void openFolder(std::u16string_view entryName)
    {
        for (const auto* entries : {&listing.chain, &listing.children}) {
            for (const FolderEntry& entry : *entries) {
                if (entry.name == entryName) {
                    m_events.folderOpened(entry.path);
                    return;
                }
            }
        }
        FAIL("the folder list shows no " << toUtf8(entryName));
    }
    // The user opens the subfolder in this place of the list, whatever its name.
    void openSubfolder(std::size_t index)
    {
        REQUIRE(index < listing.children.size());
        m_events.folderOpened(listing.children[index].path);
    }
    void pressOk() { m_events.ok(); }
    void pressCancel() { m_events.cancel(); }
    void pressCloseBox() { m_events.closeBox(); }

    std::vector<std::u16string> driveTexts;
    std::size_t driveIndex = 0;
    std::vector<std::size_t> driveIndexSets;
    FolderListing listing;
    std::vector<std::u16string> shownFolders;
    std::u16string name = u"MyPassword";
    std::u16string purpose = u"Для всего";
    FileOption chosen = FileOption::Txt;
    bool visible = false;
    int shows = 0;

private:
    SaveDialogEvents& m_events;
    int& m_destroyed;
};

class FakeSaveDialogs final : public SaveDialogFactory
{
public:
    std::unique_ptr<SaveDialogView> create(SaveDialogEvents& events) override
    {
        auto view = std::make_unique<FakeSaveDialogView>(events, destroyed);
        created.push_back(view.get());
        return view;
    }

    // The dialog made last; an earlier one is gone once the presenter discarded it.
    FakeSaveDialogView& latest()
    {
        REQUIRE(!created.empty());
        return *created.back();
    }

    std::vector<FakeSaveDialogView*> created;
    int destroyed = 0;
};

// The whole program over fakes: the main window's presenter with its view, the shared state and the
// save dialogs it makes. The machine has one readable drive until a test describes another.
struct FakeProgram
{
    explicit FakeProgram(std::u16string userName = u"Иван")
    {
        fakes.userName.name = std::move(userName);
        fakes.drives.list = {{u"c:", u"C:/"}};
        fakes.folders.folders = {u"C:/"};
        fakes.folders.working = u"C:/";
        presenter.load();
    }

    // What the user does: types a length, presses Generate.
    void generate(std::u16string_view length)
    {
        view.length = length;
        presenter.generate();
    }

    // Selects characters of the password box and copies them: Ctrl+C, Ctrl+Insert or the menu's Copy.
    void copy(std::size_t start = 0, std::size_t length = std::u16string::npos)
    {
        view.selectionStart = start;
        view.selectionLength = length;
        presenter.copy();
    }

    // Time passes, and the timer ticks at its end.
    void wait(std::chrono::steady_clock::duration time)
    {
        fakes.clock.advance(time);
        presenter.tick();
    }

    FakeServices fakes;
    FakeMainWindowView view;
    ProgramState state;
    FakeSaveDialogs dialogs;
    MainWindowPresenter presenter{view, fakes.services(), state, dialogs};
};

} // namespace tamberly::testing

namespace doctest {

template <> struct StringMaker<tamberly::testing::ShownMessage>
{
    static String convert(const tamberly::testing::ShownMessage& message)
    {
        return ("[" + std::to_string(int(message.style)) + " " + tamberly::toUtf8(message.title) + "] " +
                tamberly::toUtf8(message.text))
            .c_str();
    }
};

} // namespace doctest
