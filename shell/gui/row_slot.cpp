// A grid line's controls at the places the grid gives them.
#include "shell/gui/row_slot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "shell/commands/grid_edits.h"
#include "shell/gui/grid_columns.h"
#include "shell/gui/large_fonts.h"

namespace torvex::shell::gui {

namespace {

// Builds one grid line's six controls once and refills them from whichever row the grid hands to
// show_row. Edits leave as signals carrying row_index_, read when the signal is sent, so they name
// the row shown at that moment. The filling_ flag keeps a refill from looking like an edit. A
// resize lays the controls out again from the grid's columns.
QLabel* bordered_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

RowSlot::RowSlot(const DeviceList& devices, bool large_fonts, QWidget* parent)
    : QWidget(parent),
      index_(bordered_label(this)),
      device_(new QComboBox(this)),
      browse_(new QPushButton("Browse", this)),
      file_(new QLineEdit(this)),
      operation_(new QComboBox(this)),
      status_(bordered_label(this)) {
    // Gives the controls a place before the first resize event; resizeEvent then uses the real
    // width.
    place_controls(kGridBaseRowWidth);
    if (large_fonts) {
        for (QWidget* w : std::initializer_list<QWidget*>{index_, browse_, file_, status_})
            w->setFont(grid_font(kGridTextWidth));
        for (QWidget* w : std::initializer_list<QWidget*>{device_, operation_}) w->setFont(grid_font(kGridListWidth));
    }
    for (const std::string& name : devices.names()) device_->addItem(QString::fromStdString(name));
    // 130 / 24 gives 5 entries before the list scrolls.
    device_->setMaxVisibleItems(130 / kControlHeight);
    // Items go in by code, so an item's index is its OperationCode value; show_row and
    // operation_chosen both rely on this.
    for (int code = 0; code < kOperationCodeCount; ++code)
        operation_->addItem(QString::fromUtf8(grid_text(static_cast<OperationCode>(code)).data()));
    file_->setMaxLength(kMaxRowFileLength);
    status_->setText("NA");

    connect(device_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // currentIndexChanged also fires when show_row sets the index, hence the test.
        if (!filling_) Q_EMIT device_chosen(row_index_, i);
    });
    connect(operation_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_) Q_EMIT operation_chosen(row_index_, i);
    });
    // textEdited fires for the person's typing but not for setText, so this needs no filling_
    // test.
    connect(file_, &QLineEdit::textEdited, this, [this](const QString& t) { Q_EMIT file_typed(row_index_, t); });
    connect(browse_, &QPushButton::clicked, this, [this] { Q_EMIT browse_requested(row_index_); });
}

void RowSlot::place_controls(int width) {
    const GridColumns c = grid_columns(width);
    constexpr int y = 2;
    const auto place = [](QWidget* w, ColumnSpan span) { w->setGeometry(span.x, y, span.width, kControlHeight); };
    place(index_, c.index);
    place(device_, c.device);
    place(browse_, c.browse);
    place(file_, c.file);
    place(operation_, c.operation);
    place(status_, c.status);
}

void RowSlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_controls(width());
}

void RowSlot::show_row(const ConfigRow& row) {
    filling_ = true;
    row_index_ = row.index;
    index_->setText(QString::number(row.index));
    // A device of -1 (or one the list does not have) shows no choice.
    device_->setCurrentIndex(row.device >= 0 && row.device < device_->count() ? row.device : -1);
    file_->setText(QString::fromStdString(row.file));
    // setText leaves the cursor at the end; moving it back shows the start of a long path.
    file_->setCursorPosition(0);
    const int op = static_cast<int>(row.operation);
    // An operation outside the list shows no choice, as with the device.
    operation_->setCurrentIndex(op >= 0 && op < operation_->count() ? op : -1);
    filling_ = false;
    show_status(row);
}

// Changes the label alone, so a status update leaves the other controls, and a cursor in the file
// field, untouched.
void RowSlot::show_status(const ConfigRow& row) {
    status_->setText(QString::fromStdString(row.status));
}

}  // namespace torvex::shell::gui
