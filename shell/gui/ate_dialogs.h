// The two ATE dialogs: "ATE Vector File Options" (the tester, the source stream file, the output names)
// and "ATE Download Simulation" (the vector files to replay). Each opens on the values the command keeps
// and hands the fields, as the person left them, to the command's OK, which says whether the dialog may
// close; checking and keeping the values is the command's.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "shell/commands/ate_generation.h"
#include "shell/commands/ate_simulation.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;

namespace torvex::shell::gui {

// A dialog whose OK does the long work itself. The main window's Stop cannot be clicked while a modal
// dialog is up, so during that work the dialog's Cancel reads "Stop" and asks the work to stop (Escape
// and closing the dialog ask the same); the dialog stays until the work has ended.
class WorkDialog : public QDialog {
    Q_OBJECT
public:
    WorkDialog(std::function<void()> stop, QWidget* parent);
    void reject() override;
    bool working() const { return working_; }

protected:
    // OK and Cancel, for the dialog's layout.
    QDialogButtonBox* buttons() const { return buttons_; }
    // Runs `work` with OK disabled and Cancel as Stop; its answer.
    bool run_work(const std::function<bool()>& work);

private:
    std::function<void()> stop_;
    QDialogButtonBox* buttons_;
    bool working_ = false;
};

class AteOptionsDialog : public WorkDialog {
    Q_OBJECT
public:
    // Browse hands `browse` the fields (the command stores them first) and shows the source file it
    // gives (nullopt: cancelled). OK hands `ok` the fields; true closes the dialog.
    using Browse = std::function<std::optional<std::string>(const AteOptions& fields)>;
    // `stop` asks the running OK to stop.
    AteOptionsDialog(const AteOptions& kept, Browse browse, std::function<bool(const AteOptions&)> ok,
                     std::function<void()> stop, QWidget* parent);
    void accept() override;
    AteOptions fields() const;

private:
    std::function<bool(const AteOptions&)> ok_;
    QComboBox* tester_;
    QLineEdit* max_vectors_;
    QLineEdit* output_base_;
    QLineEdit* header_file_;
    QCheckBox* no_verify_;
    QLineEdit* source_;
    QLineEdit* cycle_;
    QLineEdit* genrad_;
};

class AteSimulationDialog : public WorkDialog {
    Q_OBJECT
public:
    AteSimulationDialog(const SimulationOptions& kept, std::function<bool(const SimulationFields&)> ok,
                        std::function<void()> stop, QWidget* parent);
    void accept() override;
    SimulationFields fields() const;

private:
    std::function<bool(const SimulationFields&)> ok_;
    QComboBox* type_;
    QLineEdit* base_;
    QLineEdit* count_;
};

}  // namespace torvex::shell::gui
