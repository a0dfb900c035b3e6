// The two ATE dialogs: "ATE Vector File Options" (the tester, the source stream file, the output names)
// and "ATE Download Simulation" (the vector files to replay). Each starts from the values its last OK
// left; OK hands the values to the command given, which says whether the dialog may close.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace torvex::shell::gui {

struct AteOptions {
    int tester = -1;  // 0 HP3070 .. 5 zanPATTERN; -1 none chosen
    std::string max_vectors = "0";
    std::string output_base;
    std::string header_file;
    bool disable_post_erase_verify = false;
    std::string source_file;
    std::string hp3065_cycle;
    std::string genrad_config;
};

struct SimulationOptions {
    int file_type = 0;  // zanPATTERN
    std::string base_name;
    int file_count = 1;  // 0 to 5000
};

class AteOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `browse` gives the source file chosen in the "Open  .ISP  File" dialog (empty when cancelled).
    AteOptionsDialog(AteOptions& options, std::function<std::string()> browse,
                     std::function<bool(const AteOptions&)> run, QWidget* parent);
    void accept() override;

private:
    AteOptions values() const;
    AteOptions& options_;
    std::function<bool(const AteOptions&)> run_;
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
    AteSimulationDialog(SimulationOptions& options, std::function<bool(const SimulationOptions&)> run, QWidget* parent);
    void accept() override;

private:
    SimulationOptions& options_;
    std::function<bool(const SimulationOptions&)> run_;
    QComboBox* type_;
    QLineEdit* base_;
    QLineEdit* count_;
};

}  // namespace torvex::shell::gui
