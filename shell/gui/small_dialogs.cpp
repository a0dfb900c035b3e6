// New Configuration, Port Assignment and About.
#include "shell/gui/small_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/commands/port_assignment.h"
#include "shell/gui/qt_boxes.h"
#include "shell/gui/toolbar_icons.h"

namespace torvex::shell::gui {

namespace {

// OK (default) and Cancel stacked at the right, as the dialogs place them.
QVBoxLayout* button_column(QDialog* dialog, bool with_cancel) {
    // The column has no parent yet; the caller's addLayout takes ownership of it.
    auto* column = new QVBoxLayout;
    auto* ok = new QPushButton("OK", dialog);
    ok->setObjectName("ok");
    ok->setDefault(true);
    // accept is virtual, so this connection reaches the override of NewConfigDialog or PortDialog.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok);
    if (with_cancel) {
        auto* cancel = new QPushButton("Cancel", dialog);
        cancel->setObjectName("cancel");
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        column->addWidget(cancel);
    }
    // The stretch takes the spare height and keeps the buttons at the top.
    column->addStretch();
    return column;
}

constexpr int kMinDevices = 1;
constexpr int kMaxDevices = 60;

}  // namespace

NewConfigDialog::NewConfigDialog(QWidget* parent) : QDialog(parent), count_(new QLineEdit(this)) {
    setWindowTitle("New Configuration");
    auto* left = new QVBoxLayout;
    left->addSpacing(12);
    left->addWidget(new QLabel("Please enter the number of devices:", this));
    // Two characters are enough for 60 but also let in 0 and 61 to 99, so accept still checks the
    // range.
    count_->setMaxLength(2);
    count_->setFixedWidth(48);
    auto* field_row = new QHBoxLayout;
    field_row->addSpacing(60);
    field_row->addWidget(count_);
    field_row->addStretch();
    left->addLayout(field_row);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(button_column(this, true));
}

// Closes the dialog only for a usable number. Otherwise count() stays empty, the warning is shown
// and the person can try again.
void NewConfigDialog::accept() {
    bool ok = false;
    // Empty or non-numeric text leaves ok false; " 7" is trimmed and gives 7.
    const int n = count_->text().trimmed().toInt(&ok);
    if (!ok || n < kMinDevices || n > kMaxDevices) {
        show_box(this,
                 QString("Please enter an integer between %1 and %2.").arg(kMinDevices).arg(kMaxDevices).toStdString(),
                 windowTitle().toStdString(), BoxIcon::warning, BoxButtons::ok);
        count_->setFocus();
        // With the old entry selected, the next typing replaces it.
        count_->selectAll();
        return;
    }
    count_value_ = n;
    QDialog::accept();
}

// The dialog keeps a reference, so the assignment must outlive it.
PortDialog::PortDialog(PortAssignment& assignment, QWidget* parent)
    : QDialog(parent), assignment_(assignment), list_(new QComboBox(this)) {
    setWindowTitle("Port Assignment");
    list_->addItems({"LPT1", "LPT2", "LPT3"});
    // PortAssignment counts items from 1 and the list from 0: item 2 is index 1, LPT2.
    list_->setCurrentIndex(assignment_.selected_item() - 1);
    auto* left = new QVBoxLayout;
    left->addSpacing(30);
    left->addWidget(new QLabel("Parallel Port Selection:", this));
    auto* list_row = new QHBoxLayout;
    list_row->addWidget(list_);
    list_row->addStretch();
    left->addLayout(list_row);
    left->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addSpacing(24);
    layout->addLayout(button_column(this, true));
    // activated fires for the person's picks only, so setting the index in here does not call it
    // again. picked returns the item to show, which need not be the one picked.
    connect(list_, &QComboBox::activated, this, [this](int index) {
        const int shown = assignment_.picked(index + 1);
        list_->setCurrentIndex(shown - 1);
    });
}

int PortDialog::item() const {
    return list_->currentIndex() + 1;
}

// The assignment gets the shown item before the dialog closes.
void PortDialog::accept() {
    assignment_.ok(item());
    QDialog::accept();
}

// Escape and the window's close button also come through here, so cancel() is told of those as
// well.
void PortDialog::reject() {
    assignment_.cancel();
    QDialog::reject();
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Veltrane Semiconductor FWDL");
    auto* icon = new QLabel(this);
    // The program picture is drawn on 32 units, so at 32 pixels one unit is one pixel.
    icon->setPixmap(program_icon().pixmap(32, 32));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel("Fusewright Version 1.3.3", this);
    layout->addWidget(text, 1, Qt::AlignTop);
    layout->addLayout(button_column(this, false));
}

}  // namespace torvex::shell::gui
