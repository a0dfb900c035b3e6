// The Production Line dialog's fields and OK.
#include "shell/gui/production_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace torvex::shell::gui {

namespace {

QLineEdit* field(const std::string& text, const char* placeholder, QWidget* owner) {
    auto* edit = new QLineEdit(QString::fromStdString(text), owner);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(placeholder) + 16);
    return edit;
}

std::string text_of(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

ProductionDialog::ProductionDialog(const production::LineSettings& settings, QWidget* owner)
    : QDialog(owner), settings_(settings) {
    setWindowTitle("Production Line");
    const production::LineFields fields = production::line_fields(settings);
    serials_ = new QCheckBox("&Give each board a serial number in its UES", this);
    serials_->setChecked(fields.serials);
    start_ = field(fields.start, "1000", this);
    step_ = field(fields.step, "1", this);
    end_ = field(fields.end, "none (the UES bounds it)", this);
    row_ = field(fields.row, "the first with a UES", this);
    new_serial_ = new QCheckBox("A &new serial even for a board that carries one", this);
    new_serial_->setChecked(fields.new_serial);
    board_id_ = field(fields.board_id, "none", this);
    operator_ = field(fields.operator_name, "the login name", this);
    problem_ = new QLabel(this);
    problem_->setStyleSheet("color: #a00000");
    auto* form = new QFormLayout();
    form->addRow(serials_);
    form->addRow("&First serial:", start_);
    form->addRow("&Step:", step_);
    form->addRow("&Last serial:", end_);
    form->addRow("&Row:", row_);
    form->addRow(new_serial_);
    form->addRow("&Board ID (barcode):", board_id_);
    form->addRow("&Operator:", operator_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ProductionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProductionDialog::reject);
    connect(serials_, &QCheckBox::toggled, this, [this] { enable_serial_fields(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    enable_serial_fields();
}

void ProductionDialog::enable_serial_fields() {
    for (QWidget* w : std::initializer_list<QWidget*>{start_, step_, end_, row_, new_serial_})
        w->setEnabled(serials_->isChecked());
}

QString ProductionDialog::problem_text() const {
    return problem_->text();
}

void ProductionDialog::accept() {
    const auto checked = production::check_line_fields({.serials = serials_->isChecked(),
                                                        .start = text_of(start_),
                                                        .step = text_of(step_),
                                                        .end = text_of(end_),
                                                        .row = text_of(row_),
                                                        .new_serial = new_serial_->isChecked(),
                                                        .board_id = text_of(board_id_),
                                                        .operator_name = text_of(operator_)});
    if (!checked) {
        problem_->setText(QString::fromStdString(checked.error()));
        return;
    }
    settings_ = *checked;
    QDialog::accept();
}

}  // namespace torvex::shell::gui
