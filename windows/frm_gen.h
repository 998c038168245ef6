#pragma once

#include "length_rules.h"
#include "program_state.h"
#include "runtime.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tamberly {

class FrmSave;

// The main window. A QDialog, because its default button takes Enter and its cancel button Esc.
class FrmGen : public QDialog
{
    Q_OBJECT

public:
    FrmGen(const Runtime& runtime, ProgramState& state, QWidget* parent = nullptr);
    ~FrmGen() override;

    // What the password box shows; the save dialog writes this, not the held password.
    QString passwordText() const;

    void generate();
    void clear();
    void print();
    void quit();
    void save();
    void about();

protected:
    void reject() override;

private:
    void buildControls();
    void load();
    void showRejection();
    void ticker();

    Runtime m_runtime;
    ProgramState& m_state;
    RejectionCounter m_rejections;

    QPushButton* m_cmdGen = nullptr;
    QPushButton* m_cmdQuit = nullptr;
    QLineEdit* m_txtdlin = nullptr;
    QLabel* m_lblLong = nullptr;
    QPlainTextEdit* m_txtPass = nullptr;
    QCheckBox* m_chkRandomDlina = nullptr;
    QLabel* m_lblMax = nullptr;
    QPushButton* m_cmdPrint = nullptr;
    QCheckBox* m_chkBlag = nullptr;
    QPushButton* m_lblClear = nullptr;
    QPushButton* m_cmdSave = nullptr;
    QPushButton* m_cmdAbout = nullptr;
    QTimer* m_tmrEd = nullptr;
    // Lives from the first Save until its close box; it has no owner window.
    QPointer<FrmSave> m_frmSave;
};

// The value of a check box as the program's rules read it: 0 unchecked, 1 checked, 2 grayed.
int checkValue(const QCheckBox* box);

} // namespace tamberly
