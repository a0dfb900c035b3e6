// A grid line's controls at the places the grid gives them.
#include "shell/gui/row_slot.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/commands/grid_edits.h"
#include "shell/gui/large_fonts.h"

namespace torvex::shell::gui {

namespace {

// Builds one grid line from fixed-position controls and relays edits as signals that carry the row
// number. The grid puts a row in with show_row(), which may happen repeatedly with different rows,
// and the filling_ flag keeps that from being reported as an edit. The slot holds no copy of the
// row beyond its index, so whoever receives the signals must update the model.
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
    // Places are in pixels with no layout behind them, so a wider control means moving all those
    // to its right. The file field, for example, ends at 190 + 210 = 400 and the operation list
    // starts at 405.
    constexpr int y = 2, h = 24;
    index_->setGeometry(5, y, 35, h);
    device_->setGeometry(45, y, 76, h);
    browse_->setGeometry(125, y, 62, h);
    file_->setGeometry(190, y, 210, h);
    operation_->setGeometry(405, y, 133, h);
    status_->setGeometry(543, y, 48, h);
    if (large_fonts) {
        for (QWidget* w : std::initializer_list<QWidget*>{index_, browse_, file_, status_})
            w->setFont(grid_font(kGridTextWidth));
        for (QWidget* w : std::initializer_list<QWidget*>{device_, operation_}) w->setFont(grid_font(kGridListWidth));
    }
    for (const std::string& name : devices.names()) device_->addItem(QString::fromStdString(name));
    // 130 / 24 gives 5 lines before the list scrolls.
    device_->setMaxVisibleItems(130 / h);
    // Added in code order so that a list position equals its operation code; show_row() and
    // operation_chosen rely on this. The text is read up to its terminating null, so grid_text()
    // must give null-terminated views.
    for (int code = 0; code < kOperationCodeCount; ++code)
        operation_->addItem(QString::fromUtf8(grid_text(static_cast<OperationCode>(code)).data()));
    file_->setMaxLength(kMaxRowFileLength);
    status_->setText("NA");

    // Connected after the lists are filled, because the first addItem() changes the current index.
    // The handlers read row_index_ when they fire, so a reused slot reports the row it shows now.
    connect(device_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_) Q_EMIT device_chosen(row_index_, i);
    });
    connect(operation_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_) Q_EMIT operation_chosen(row_index_, i);
    });
    // textEdited fires for typing but not for setText(), so this needs no filling_ check.
    connect(file_, &QLineEdit::textEdited, this, [this](const QString& t) { Q_EMIT file_typed(row_index_, t); });
    connect(browse_, &QPushButton::clicked, this, [this] { Q_EMIT browse_requested(row_index_); });
}

void RowSlot::show_row(const ConfigRow& row) {
    // Must stay set until both lists have their index, or showing a row would send its values back
    // as choices.
    filling_ = true;
    row_index_ = row.index;
    index_->setText(QString::number(row.index));
    // A device of -1 (or one the list does not have) shows no choice.
    device_->setCurrentIndex(row.device >= 0 && row.device < device_->count() ? row.device : -1);
    file_->setText(QString::fromStdString(row.file));
    // Shows the start of a long path; setText() leaves the cursor at the end.
    file_->setCursorPosition(0);
    const int op = static_cast<int>(row.operation);
    operation_->setCurrentIndex(op >= 0 && op < operation_->count() ? op : -1);
    filling_ = false;
    show_status(row);
}

// Updates the status alone, so a file name being typed keeps its text and cursor.
void RowSlot::show_status(const ConfigRow& row) {
    status_->setText(QString::fromStdString(row.status));
}

}  // namespace torvex::shell::gui
