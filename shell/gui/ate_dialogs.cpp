// The ATE Vector File Options and ATE Download Simulation dialogs.
#include "shell/gui/ate_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvex::shell::gui {

namespace {

// Builds the two ATE forms and runs the command's callback from inside accept(), closing only when
// that callback answers true. Both forms take their busy state from WorkDialog: accept() goes
// through run_work(), which sets working_, and while it is set reject() calls the stop callback
// instead of closing. The fields travel as typed text, without checks here, except that the
// simulation form parses the file count again after a refusal to decide where the focus goes.
constexpr int kNameLimit = 256;
constexpr int kMaxVectorsLimit = 30;
constexpr int kCycleLimit = 10;

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A limit of 0 leaves QLineEdit's own maximum in force. setMaxLength also cuts text already in the
// field, so a kept cycle time of 12 characters would show only its first 10. The parent owns the
// returned widget.
QLineEdit* field(const char* name, const std::string& text, int limit, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(name);
    if (limit > 0) edit->setMaxLength(limit);
    return edit;
}

}  // namespace

WorkDialog::WorkDialog(std::function<void()> stop, QWidget* parent)
    : QDialog(parent),
      stop_(std::move(stop)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    buttons_->button(QDialogButtonBox::Ok)->setObjectName("ok");
    buttons_->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
    // accept() is virtual, so connecting the base class's slot still runs the override of the
    // derived dialog.
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &WorkDialog::reject);
}

// During work this only passes the request on: run_work() is still on the stack, and its answer
// decides whether the dialog closes. Without a stop callback the request has no effect.
void WorkDialog::reject() {
    if (!working_) {
        QDialog::reject();
        return;
    }
    if (stop_) stop_();
}

// The work runs on the calling thread, so a click on Stop gets to reject() only while the work
// lets Qt handle events. OK is disabled first because those same events could otherwise start a
// second run inside the first. The Cancel text is saved rather than written back as a literal,
// since Qt may have translated it.
bool WorkDialog::run_work(const std::function<bool()>& work) {
    QPushButton* ok = buttons_->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons_->button(QDialogButtonBox::Cancel);
    const QString cancel_text = cancel->text();
    working_ = true;
    ok->setEnabled(false);
    cancel->setText("Stop");
    const bool answer = work();
    cancel->setText(cancel_text);
    ok->setEnabled(true);
    working_ = false;
    return answer;
}

AteOptionsDialog::AteOptionsDialog(const AteOptions& kept, Browse browse, std::function<bool(const AteOptions&)> ok,
                                   std::function<void()> stop, QWidget* parent)
    : WorkDialog(std::move(stop), parent),
      ok_(std::move(ok)),
      tester_(new QComboBox(this)),
      max_vectors_(field("max_vectors", kept.max_vectors, kMaxVectorsLimit, this)),
      output_base_(field("output_base", kept.output_base, kNameLimit, this)),
      header_file_(field("header_file", kept.header_file, kNameLimit, this)),
      no_verify_(new QCheckBox("Disable Post Bulk Erase Verify", this)),
      source_(field("source_file", kept.source_file, kNameLimit, this)),
      cycle_(field("hp3065_cycle", kept.hp3065_cycle, kCycleLimit, this)),
      genrad_(field("genrad_config", kept.genrad_config, kNameLimit, this)) {
    setWindowTitle(qt(kAteDialogTitle));
    tester_->setObjectName("tester_type");
    for (std::string_view tester : kTesterTypes) tester_->addItem(qt(tester));
    tester_->setCurrentIndex(kept.tester_type);  // -1: none selected
    no_verify_->setObjectName("disable_blank_check");
    no_verify_->setChecked(kept.disable_blank_check);
    auto* browse_button = new QPushButton("Browse", this);
    browse_button->setObjectName("browse");
    connect(browse_button, &QPushButton::clicked, this, [this, browse = std::move(browse)] {
        // The callback gets the fields as they stand now, unsaved edits included; a cancelled
        // choice leaves the source field as it was.
        if (const std::optional<std::string> chosen = browse(fields()))
            source_->setText(QString::fromStdString(*chosen));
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
    layout->addWidget(buttons());
    // The height comes from the finished layout, so this has to follow the last widget added.
    resize(520, sizeHint().height());
}

// With no tester selected currentIndex() is -1, the same value the constructor accepts, so "none"
// survives a round trip through the kept options.
AteOptions AteOptionsDialog::fields() const {
    return {.tester_type = tester_->currentIndex(),
            .max_vectors = max_vectors_->text().toStdString(),
            .output_base = output_base_->text().toStdString(),
            .header_file = header_file_->text().toStdString(),
            .disable_blank_check = no_verify_->isChecked(),
            .source_file = source_->text().toStdString(),
            .hp3065_cycle = cycle_->text().toStdString(),
            .genrad_config = genrad_->text().toStdString()};
}

// Without a callback the dialog is accepted at once. The fields are read inside the work, after OK
// has been disabled.
void AteOptionsDialog::accept() {
    if (ok_ && !run_work([this] { return ok_(fields()); })) return;  // the command keeps the dialog open
    QDialog::accept();
}

AteSimulationDialog::AteSimulationDialog(const SimulationOptions& kept, std::function<bool(const SimulationFields&)> ok,
                                         std::function<void()> stop, QWidget* parent)
    : WorkDialog(std::move(stop), parent), ok_(std::move(ok)), type_(new QComboBox(this)) {
    // The kept options are turned into displayable values first, which is why base_ and count_ are
    // made in the body and not in the initializer list.
    const SimulationFields shown = simulation_fields(kept);
    base_ = field("base_name", shown.base_name, 0, this);
    count_ = field("file_count", shown.file_count, 0, this);
    setWindowTitle(qt(kSimulationDialogTitle));
    type_->setObjectName("file_type");
    for (std::string_view type : kSimulationFileTypes) type_->addItem(qt(type));
    type_->setCurrentIndex(shown.file_type);
    auto* form = new QFormLayout;
    form->addRow(qt(kSimulationFileTypeLabel), type_);
    form->addRow(qt(kSimulationBaseLabel), base_);
    form->addRow(qt(kSimulationCountLabel), count_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons());
    resize(420, sizeHint().height());
}

SimulationFields AteSimulationDialog::fields() const {
    return {type_->currentIndex(), base_->text().toStdString(), count_->text().toStdString()};
}

void AteSimulationDialog::accept() {
    // Read once, before the work: events handled during the run could let the person edit the
    // fields, and the count examined below must be the one the command refused.
    const SimulationFields typed = fields();
    if (ok_ && !run_work([&] { return ok_(typed); })) {
        // The callback answers only yes or no, so the count is parsed again to tell a bad number
        // from other refusals, which leave the focus alone.
        if (!simulation_file_count(typed.file_count)) {
            // A refused number of files is selected for retyping, as the platform's range check does.
            count_->setFocus();
            count_->selectAll();
        }
        return;
    }
    QDialog::accept();
}

}  // namespace torvex::shell::gui
