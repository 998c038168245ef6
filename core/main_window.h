#pragma once

#include "copied_password.h"
#include "length_rules.h"
#include "locked_memory.h"
#include "program_state.h"
#include "services.h"

#include <memory>
#include <string>
#include <string_view>

namespace tamberly {

class SaveDialogFactory;
class SaveDialogPresenter;

// What the main window shows and what the user typed into it.
class MainWindowView
{
public:
    virtual ~MainWindowView() = default;

    virtual void setCaption(std::u16string_view caption) = 0;
    virtual std::u16string lengthText() const = 0;
    // Check box values as the rules read them: Unchecked, Checked or Grayed.
    virtual CheckValue randomLengthValue() const = 0;
    virtual CheckValue euphonyValue() const = 0;
    // In the locked arena, like every copy of the password the program makes.
    virtual SecretString passwordText() const = 0;
    // The part of the password box's text the user has selected; empty when nothing is.
    virtual SecretString selectedPasswordText() const = 0;
    virtual void setPasswordText(std::u16string_view text) = 0;
    // The length box, then its maximum label, then its caption label.
    virtual void setLengthInputVisible(bool visible) = 0;
    // The timer stops for good: a tick failed.
    virtual void stopTicking() = 0;
};

// The user's actions in the main window, as its view reports them.
class MainWindowEvents
{
public:
    virtual ~MainWindowEvents() = default;

    virtual void generate() = 0;
    virtual void clear() = 0;
    virtual void print() = 0;
    // Quit, Esc and a close request from the window system.
    virtual void quit() = 0;
    virtual void save() = 0;
    virtual void about() = 0;
    // Copy in the password box: Ctrl+C, Ctrl+Insert or its context menu's Copy.
    virtual void copy() = 0;
    // One tick of the 1 ms timer.
    virtual void tick() = 0;
};

// The main window's behaviour: its load step, its commands and the ticker.
class MainWindowPresenter final : public MainWindowEvents
{
public:
    MainWindowPresenter(MainWindowView& view, const Services& services, ProgramState& state,
                        SaveDialogFactory& saveDialogs);
    ~MainWindowPresenter() override;

    // Runs once, before the window is first shown.
    void load();

    void generate() override;
    void clear() override;
    void print() override;
    void quit() override;
    void save() override;
    void about() override;
    void copy() override;
    void tick() override;

    // The save dialog from the first Save until its close box; null otherwise.
    SaveDialogPresenter* saveDialog() const;
    const RejectionCounter& rejections() const { return m_rejections; }
    const CopiedPassword& copiedPassword() const { return m_copied; }

private:
    void showRejection();
    void tickOnce();

    MainWindowView& m_view;
    CopiedPassword m_copied;
    ClearingProgramEnd m_end;
    // The given services, but every end of the program, the save dialog's too, goes through m_end.
    Services m_services;
    ProgramState& m_state;
    SaveDialogFactory& m_saveDialogs;
    RejectionCounter m_rejections;
    std::unique_ptr<SaveDialogPresenter> m_saveDialog;
    bool m_ticking = true;
};

} // namespace tamberly
