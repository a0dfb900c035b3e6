// The grid window: headings, row slots, scrolling (scroll bar and wheel), a fuse file dropped on a row.
#include "shell/gui/config_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "shell/gui/grid_columns.h"
#include "shell/gui/large_fonts.h"
#include "shell/gui/row_slot.h"
#include "shell/gui/scroll_events.h"

namespace torvex::shell::gui {

namespace {

constexpr const char* kHeadingTexts[] = {"Index", "Device", "File", "Operation", "Status"};
constexpr int kHeadingMinimumWidths[] = {40, 48, 32, 72, 48};
constexpr int kWheelNotch = 120;  // eighths of a degree in one notch of a wheel

// The local .jed file a drag carries, if it carries exactly one.
QString dragged_fuse_file(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    return QFileInfo(path).suffix().compare("jed", Qt::CaseInsensitive) == 0 ? path : QString();
}

}  // namespace

configW::configW(const ConfigurationSetup& setup, bool loaded_stream, bool large_fonts, QWidget* parent)
    : QWidget(parent),
      setup_(setup),
      loaded_stream_(loaded_stream),
      large_fonts_(large_fonts),
      row_height_(large_fonts ? kLargeFontRowHeight : kGridRowHeight),
      pane_(new QFrame(this)),
      scroll_bar_(new QScrollBar(Qt::Vertical, this)) {
    if (!loaded_stream_)
        for (const char* text : kHeadingTexts) {
            auto* label = new QLabel(text, this);
            if (large_fonts_) label->setFont(grid_font(kGridTextWidth));
            headings_.push_back(label);
        }
    static_cast<QFrame*>(pane_)->setFrameStyle(QFrame::Box | QFrame::Plain);
    scroll_bar_->hide();
    scroll_bar_->setTracking(false);  // dragging moves nothing; the release does
    connect(scroll_bar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (const std::optional<ScrollEvent> e = scroll_event_of(action)) scroll(*e);
        scroll_bar_->setSliderPosition(top_);
    });
    connect(scroll_bar_, &QAbstractSlider::sliderReleased, this,
            [this] { scroll(ScrollEvent::thumb_released, scroll_bar_->sliderPosition()); });
    place_pane();
}

void configW::place_pane() {
    const int top = loaded_stream_ ? 0 : kHeadingsHeight;
    const int bar = !scroll_bar_->isHidden() ? scroll_bar_->sizeHint().width() : 0;
    pane_->setGeometry(0, top, width() - bar, height() - top);
    scroll_bar_->setGeometry(width() - bar, top, bar, height() - top);
    const int row_width = std::max(pane_->width() - 2, kGridBaseRowWidth);
    const HeadingPlaces places = heading_places(row_width);
    const int xs[] = {places.index, places.device, places.file, places.operation, places.status};
    for (std::size_t i = 0; i < headings_.size(); ++i)
        headings_[i]->setGeometry(xs[i], 5, std::max(kHeadingMinimumWidths[i], headings_[i]->sizeHint().width()), 20);
    for (std::size_t k = 0; k < slots_.size(); ++k)
        slots_[k]->setGeometry(1, 1 + static_cast<int>(k) * row_height_, pane_->width() - 2, row_height_);
}

void configW::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_pane();
    if (rows_built_) fit_slots();
}

int configW::visible_row_count() const {
    return visible_rows(pane_->height() - 2, row_height_);  // inside the pane's one-pixel border
}

RowSlot* configW::make_slot() {
    auto* slot = new RowSlot(setup_.devices(), large_fonts_, pane_);
    connect(slot, &RowSlot::device_chosen, this, &configW::device_chosen);
    connect(slot, &RowSlot::operation_chosen, this, &configW::operation_chosen);
    connect(slot, &RowSlot::file_typed, this, &configW::file_typed);
    connect(slot, &RowSlot::browse_requested, this, &configW::browse_requested);
    slot->setAcceptDrops(true);
    // The wheel over a list box scrolls the grid rather than changing the row's choice; a drop on the
    // file field is a file for the row rather than text for the field.
    for (QWidget* watched : std::initializer_list<QWidget*>{slot, slot->device_list(), slot->operation_list(),
                                                            slot->file_field(), slot->browse_button()})
        watched->installEventFilter(this);
    slot->show();
    return slot;
}

void configW::build_rows() {
    qDeleteAll(slots_);
    slots_.clear();
    top_ = 0;
    rows_built_ = !loaded_stream_;
    if (rows_built_) fit_slots();
}

void configW::fit_slots() {
    const int wanted = grid_slot_count(setup_.row_count(), visible_row_count());
    while (static_cast<int>(slots_.size()) > wanted) {
        delete slots_.back();
        slots_.pop_back();
    }
    while (static_cast<int>(slots_.size()) < wanted) slots_.push_back(make_slot());
    const int maximum = grid_scroll_maximum(setup_.row_count(), wanted);
    top_ = std::clamp(top_, 0, maximum);
    const bool had_bar = !scroll_bar_->isHidden();
    if (maximum > 0) {
        scroll_bar_->setRange(0, maximum);
        scroll_bar_->setPageStep(grid_page_rows(wanted));
        scroll_bar_->setValue(top_);
        scroll_bar_->show();
    } else {
        scroll_bar_->hide();
    }
    if (had_bar != !scroll_bar_->isHidden()) {
        place_pane();
    } else {
        for (std::size_t k = 0; k < slots_.size(); ++k)
            slots_[k]->setGeometry(1, 1 + static_cast<int>(k) * row_height_, pane_->width() - 2, row_height_);
    }
    fill_slots();
}

void configW::fill_slots() {
    // Slot i shows row top_ + 1 + i, so with top_ = 2 the first slot shows row 3. A slot whose row
    // does not exist keeps its contents.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (const ConfigRow* row = setup_.row_at(top_ + 1 + static_cast<int>(i))) slots_[i]->show_row(*row);
}

RowSlot* configW::slot_of_row(int row) const {
    for (RowSlot* slot : slots_)
        if (slot->row_index() == row) return slot;
    return nullptr;
}

void configW::refresh_row(int row) {
    if (RowSlot* slot = slot_of_row(row))
        if (const ConfigRow* r = setup_.row_at(row)) slot->show_row(*r);
}

void configW::refresh_status(int row) {
    if (RowSlot* slot = slot_of_row(row))
        if (const ConfigRow* r = setup_.row_at(row)) slot->show_status(*r);
}

void configW::scroll(ScrollEvent event, int thumb) {
    const int slots = static_cast<int>(slots_.size());
    if (setup_.row_count() <= slots) return;
    const std::optional<int> target = grid_scroll_target(top_, event, thumb, setup_.row_count(), slots);
    if (target && *target != top_) {
        top_ = *target;
        fill_slots();
    }
    scroll_bar_->setValue(top_);
}

void configW::wheel_rows(QWheelEvent* event) {
    event->accept();
    wheel_angle_ += event->angleDelta().y();
    const int notches = wheel_angle_ / kWheelNotch;
    wheel_angle_ -= notches * kWheelNotch;
    // Each row is a line step, so the wheel meets the same limits as the scroll bar's arrows.
    const int rows = notches * QApplication::wheelScrollLines();
    for (int i = 0; i < std::abs(rows); ++i) scroll(rows > 0 ? ScrollEvent::line_up : ScrollEvent::line_down);
}

void configW::wheelEvent(QWheelEvent* event) {
    wheel_rows(event);
}

bool configW::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    RowSlot* slot = nullptr;
    for (QWidget* w = widget; w && !slot; w = w->parentWidget()) slot = qobject_cast<RowSlot*>(w);
    if (!slot) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Wheel: wheel_rows(static_cast<QWheelEvent*>(event)); return true;
        case QEvent::KeyPress: {
            // Page Up and Page Down page the grid from any control of a row (a list box would otherwise
            // take them as a change of its choice).
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_PageUp && key != Qt::Key_PageDown) return QWidget::eventFilter(watched, event);
            scroll(key == Qt::Key_PageUp ? ScrollEvent::page_up : ScrollEvent::page_down);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (dragged_fuse_file(drag->mimeData()).isEmpty()) {
                drag->ignore();
            } else {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = dragged_fuse_file(drop->mimeData());
            if (path.isEmpty()) return true;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            Q_EMIT file_dropped(slot->row_index(), path);
            return true;
        }
        default: return QWidget::eventFilter(watched, event);
    }
}

}  // namespace torvex::shell::gui
