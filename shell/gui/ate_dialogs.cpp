// The ATE Vector File Options and ATE Download Simulation dialogs.
#include "shell/gui/ate_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvex::shell::gui {

namespace {

constexpr int kNameLimit = 256;
constexpr int kMaxVectorsLimit = 30;
constexpr int kCycleLimit = 10;
constexpr int kMaxReplayFiles = 5000;

QLineEdit* field(const std::string& text, int limit, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setMaxLength(limit);
    return edit;
}

QDialogButtonBox* ok_cancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

AteOptionsDialog::AteOptionsDialog(AteOptions& options, std::function<std::string()> browse,
                                   std::function<bool(const AteOptions&)> run, QWidget* parent)
    : QDialog(parent),
      options_(options),
      run_(std::move(run)),
      tester_(new QComboBox(this)),
      max_vectors_(field(options.max_vectors, kMaxVectorsLimit, this)),
      output_base_(field(options.output_base, kNameLimit, this)),
      header_file_(field(options.header_file, kNameLimit, this)),
      no_verify_(new QCheckBox("Disable Post Bulk Erase Verify", this)),
      source_(field(options.source_file, kNameLimit, this)),
      cycle_(field(options.hp3065_cycle, kCycleLimit, this)),
      genrad_(field(options.genrad_config, kNameLimit, this)) {
    setWindowTitle("ATE Vector File Options");
    tester_->addItems({"HP3070", "HP3065", "GenRad", "Teradyne 1800", "Teradyne L200/300", "zanPATTERN"});
    tester_->setCurrentIndex(options.tester);
    no_verify_->setChecked(options.disable_post_erase_verify);
    auto* browse_button = new QPushButton("Browse", this);
    connect(browse_button, &QPushButton::clicked, this, [this, browse] {
        options_ = values();  // the other fields are kept while the file dialog is open
        if (const std::string chosen = browse(); !chosen.empty()) source_->setText(QString::fromStdString(chosen));
    });
    auto* source_row = new QHBoxLayout;
    source_row->addWidget(source_, 1);
    source_row->addWidget(browse_button);
    auto* form = new QFormLayout;
    form->addRow("Tester Type", tester_);
    form->addRow("Maximum Vectors/File", max_vectors_);
    form->addRow("Output File Base Name", output_base_);
    form->addRow("Header File Name", header_file_);
    form->addRow("", no_verify_);
    form->addRow("Source File (*.ISP)", source_row);
    auto* optional = new QGroupBox("Optional", this);
    auto* optional_form = new QFormLayout(optional);
    optional_form->addRow("Cycle Time  For HP3065    microsecs", cycle_);
    optional_form->addRow("GenRad Config File", genrad_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(optional);
    layout->addWidget(ok_cancel(this));
    resize(520, sizeHint().height());
}

AteOptions AteOptionsDialog::values() const {
    AteOptions v;
    v.tester = tester_->currentIndex();
    v.max_vectors = max_vectors_->text().toStdString();
    v.output_base = output_base_->text().toStdString();
    v.header_file = header_file_->text().toStdString();
    v.disable_post_erase_verify = no_verify_->isChecked();
    v.source_file = source_->text().toStdString();
    v.hp3065_cycle = cycle_->text().toStdString();
    v.genrad_config = genrad_->text().toStdString();
    return v;
}

void AteOptionsDialog::accept() {
    const AteOptions v = values();
    if (run_ && !run_(v)) return;  // the command keeps the dialog open (a needed value is missing)
    options_ = v;
    QDialog::accept();
}

AteSimulationDialog::AteSimulationDialog(SimulationOptions& options, std::function<bool(const SimulationOptions&)> run,
                                         QWidget* parent)
    : QDialog(parent),
      options_(options),
      run_(std::move(run)),
      type_(new QComboBox(this)),
      base_(field(options.base_name, kNameLimit, this)),
      count_(field(std::to_string(options.file_count), 5, this)) {
    setWindowTitle("ATE Download Simulation");
    type_->addItem("zanPATTERN");
    type_->setCurrentIndex(options.file_type);
    auto* form = new QFormLayout;
    form->addRow("Type of ATE File", type_);
    form->addRow("Base File Name of ATE File", base_);
    form->addRow("Number of Files", count_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(this));
    resize(420, sizeHint().height());
}

void AteSimulationDialog::accept() {
    bool ok = false;
    const int count = count_->text().trimmed().toInt(&ok);
    if (!ok || count < 0 || count > kMaxReplayFiles) {
        QMessageBox::warning(this, windowTitle(),
                             QString("Please enter an integer between 0 and %1.").arg(kMaxReplayFiles));
        count_->setFocus();
        count_->selectAll();
        return;
    }
    SimulationOptions v{type_->currentIndex(), base_->text().toStdString(), count};
    if (run_ && !run_(v)) return;
    options_ = v;
    QDialog::accept();
}

}  // namespace torvex::shell::gui
