// The main window's behaviour: generate, copy, clear, print, save, about, quit and the tick.

#include "main_window.h"

#include "guarded.h"
#include "password_generator.h"
#include "random_length.h"
#include "save_dialog.h"
#include "tamberly_config.h"
#include "texts.h"
#include "wiping.h"

namespace tamberly {

// Members are initialised in the order the class declares them. m_end is given m_copied and
// m_services is given m_end, so moving those declarations would pass on objects not yet
// constructed.
MainWindowPresenter::MainWindowPresenter(MainWindowView& view, const Services& services, ProgramState& state,
                                         SaveDialogFactory& saveDialogs)
    : m_view(view), m_copied(services.clipboard, services.clock),
      m_end(m_copied, services.messages, services.programEnd),
      m_services{services.messages, services.printer, services.userName, services.random,  m_end,
                 services.drives,   services.folders, services.files,    services.encoder, services.clipboard,
                 services.clock},
      m_state(state), m_saveDialogs(saveDialogs)
{
}

// Defined here because the header only declares SaveDialogPresenter, and unique_ptr needs the
// complete type to delete it.
MainWindowPresenter::~MainWindowPresenter() = default;

void MainWindowPresenter::load()
{
    guarded(m_services.messages, [this] {
        m_view.setCaption(std::u16string(texts::CaptionPrefix) + m_services.userName.currentUserName());
    });
}

void MainWindowPresenter::generate()
{
    guarded(m_services.messages, [this] {
        const LengthDecision decision =
            decideLength(m_view.lengthText(), m_view.randomLengthValue(), m_state.randomLength);
        if (decision.kind == LengthDecision::Kind::Prompt) {
            m_services.messages.show(texts::EnterLength, MessageStyle::Plain);
            return;
        }
        m_view.setPasswordText(u"");
        m_state.heldPassword.clear();
        if (decision.kind == LengthDecision::Kind::Reject) {
            showRejection();
            return;
        }
        // The first password is about to exist: from now on every freed block may hold one.
        armWiping();
        const SecretString fresh = m_view.euphonyValue() == CheckValue::Checked
                                       ? euphoniousPassword(decision.length, m_services.random)
                                       : mixedPassword(decision.length, m_services.random);
        m_state.heldPassword = fresh;
        m_view.setPasswordText(m_state.heldPassword);
    });
}

void MainWindowPresenter::showRejection()
{
    m_services.messages.show(texts::LengthRange, MessageStyle::Critical);
    // True for the eighth rejection alone, so the second box appears once and the ninth shows just
    // the range message again.
    if (m_rejections.countRejection()) {
        m_services.messages.show(m_services.userName.currentUserName() + u", " +
                                     std::u16string(texts::EighthRejection),
                                 MessageStyle::Plain);
    }
}

void MainWindowPresenter::tick()
{
    // The ticks that the failure's box delivers from its own loop wait until the user has closed it,
    // so one failure is told once; then the ticker goes on, and a source that still fails is told
    // again. Telling it is guarded too, so nothing of it reaches the toolkit's loop.
    if (m_tellingTickFailure)
        return;
    m_tellingTickFailure = true;
    guarded(m_services.messages, [this] {
        std::u16string failure;
        try {
            tickOnce();
            return;
        } catch (...) {
            failure = currentFailureMessage();
        }
        guarded(m_services.messages, [&] { m_services.messages.show(failure, MessageStyle::Critical); });
    });
    m_tellingTickFailure = false;
}

void MainWindowPresenter::tickOnce()
{
    // Runs about a thousand times a second: no allocation; the view returns at once for a
    // visibility a control already has.
    m_copied.tick();
    // decideLength adds one to this value, so a drawn 0 means a password of length 1.
    m_state.randomLength = nextRandomLength(m_services.random);
    switch (m_view.randomLengthValue()) {
    case CheckValue::Unchecked:
        m_view.setLengthInputVisible(true);
        break;
    case CheckValue::Checked:
        m_view.setLengthInputVisible(false);
        break;
    // A grayed box leaves the length input as it was.
    default:
        break;
    }
}

void MainWindowPresenter::clear()
{
    m_view.setPasswordText(u"");
    m_state.heldPassword.clear();
}

void MainWindowPresenter::print()
{
    guarded(m_services.messages, [this] { m_services.printer.print(m_state.heldPassword); });
}

void MainWindowPresenter::quit()
{
    m_services.programEnd.endProgram();
}

void MainWindowPresenter::save()
{
    guarded(m_services.messages, [this] {
        if (m_view.passwordText().empty()) {
            m_services.messages.show(texts::EmptySave, MessageStyle::Question);
            return;
        }
        // A dialog closed with its close box is discarded; the next Save makes a new one.
        if (m_saveDialog && m_saveDialog->closed())
            m_saveDialog.reset();
        if (!m_saveDialog) {
            // The dialog gets a function, not the text, so it reads the password box at the moment
            // it asks and can see a password generated after it was opened.
            auto dialog = std::make_unique<SaveDialogPresenter>(m_saveDialogs, m_services,
                                                                [this] { return m_view.passwordText(); });
            // Loaded before it becomes the member: if load throws, m_saveDialog stays null and the
            // next Save starts afresh.
            dialog->load();
            m_saveDialog = std::move(dialog);
        }
        m_saveDialog->show();
    });
}

void MainWindowPresenter::copy()
{
    guarded(m_services.messages, [this] { m_copied.copy(m_view.selectedPasswordText()); });
}

void MainWindowPresenter::about()
{
    std::u16string text(texts::AboutFirstLine);
    text += u"\r\n";
    text += texts::AboutAddressLead;
    text += fromUtf8(TAMBERLY_CONTACT);
    text += u".\r\nTamberly ";
    text += fromUtf8(TAMBERLY_VERSION);
    m_services.messages.show(text, MessageStyle::Information, texts::AboutTitle);
}

SaveDialogPresenter* MainWindowPresenter::saveDialog() const
{
    // A closed dialog may still be held until the next Save, so it is reported as null here.
    return m_saveDialog && !m_saveDialog->closed() ? m_saveDialog.get() : nullptr;
}

} // namespace tamberly
