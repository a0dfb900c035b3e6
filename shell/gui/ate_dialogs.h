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
class QLineEdit;

namespace torvex::shell::gui {

class AteOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Browse hands `browse` the fields (the command stores them first) and shows the source file it
    // gives (nullopt: cancelled). OK hands `ok` the fields; true closes the dialog.
    using Browse = std::function<std::optional<std::string>(const AteOptions& fields)>;
    AteOptionsDialog(const AteOptions& kept, Browse browse, std::function<bool(const AteOptions&)> ok, QWidget* parent);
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

class AteSimulationDialog : public QDialog {
    Q_OBJECT
public:
    AteSimulationDialog(const SimulationOptions& kept, std::function<bool(const SimulationFields&)> ok,
                        QWidget* parent);
    void accept() override;
    SimulationFields fields() const;

private:
    std::function<bool(const SimulationFields&)> ok_;
    QComboBox* type_;
    QLineEdit* base_;
    QLineEdit* count_;
};

}  // namespace torvex::shell::gui
