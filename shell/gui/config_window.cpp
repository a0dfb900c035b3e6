// The grid window: headings, row slots, scrolling.
#include "shell/gui/config_window.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include "shell/gui/scroll_events.h"

#include "shell/gui/large_fonts.h"
#include "shell/gui/row_slot.h"

namespace torvex::shell::gui {

namespace {

// Positions and widths are in pixels within the window; `width` is a minimum that the constructor
// widens when the text needs more.
struct Heading {
    const char* text;
    int x;
    int width;
};

constexpr Heading kHeadings[] = {
    {"Index", 5, 40}, {"Device", 60, 48}, {"File", 258, 32}, {"Operation", 435, 72}, {"Status", 544, 48}};

}  // namespace

// Keeps a reference to `setup`, so the setup must outlive the window. No slots exist until
// build_rows, which needs the final size.
configW::configW(const ConfigurationSetup& setup, bool loaded_stream, bool large_fonts, QWidget* parent)
    : QWidget(parent),
      setup_(setup),
      loaded_stream_(loaded_stream),
      large_fonts_(large_fonts),
      row_height_(large_fonts ? kLargeFontRowHeight : kGridRowHeight),
      pane_(new QFrame(this)),
      scroll_bar_(new QScrollBar(Qt::Vertical, this)) {
    if (!loaded_stream_)
        for (const Heading& h : kHeadings) {
            auto* label = new QLabel(h.text, this);
            if (large_fonts_) label->setFont(grid_font(kGridTextWidth));
            // The larger of table width and size hint wins, so a heading whose hint is 55 gets 55
            // pixels rather than a table width of 48 and is not cut off.
            label->setGeometry(h.x, 5, std::max(h.width, label->sizeHint().width()), 20);
        }
    static_cast<QFrame*>(pane_)->setFrameStyle(QFrame::Box | QFrame::Plain);
    scroll_bar_->hide();
    scroll_bar_->setTracking(false);  // dragging moves nothing; the release does
    // Qt emits actionTriggered after moving the slider position but before changing the value.
    // Putting the position back to top_ discards Qt's own step, so only scroll() decides where the
    // grid goes.
    connect(scroll_bar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (const std::optional<ScrollEvent> e = scroll_event_of(action)) scroll(*e);
        scroll_bar_->setSliderPosition(top_);
    });
    // With tracking off the value does not follow the drag, so the release reads sliderPosition()
    // instead.
    connect(scroll_bar_, &QAbstractSlider::sliderReleased, this,
            [this] { scroll(ScrollEvent::thumb_released, scroll_bar_->sliderPosition()); });
    place_pane();
}

void configW::place_pane() {
    const int top = loaded_stream_ ? 0 : kHeadingsHeight;
    // isHidden() rather than isVisible(): a bar that is wanted still counts as not visible until
    // the window itself is shown. A hidden bar takes no width.
    const int bar = !scroll_bar_->isHidden() ? scroll_bar_->sizeHint().width() : 0;
    pane_->setGeometry(0, top, width() - bar, height() - top);
    scroll_bar_->setGeometry(width() - bar, top, bar, height() - top);
}

void configW::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_pane();
}

int configW::visible_row_count() const {
    return visible_rows(pane_->height(), row_height_);
}

// Starts again from the first row, deleting earlier slots at once. The scroll range depends on the
// pane's height, so a call before the window has its size gives a wrong range.
void configW::build_rows() {
    qDeleteAll(slots_);
    slots_.clear();
    top_ = 0;
    if (loaded_stream_) return;
    const int shown = std::min(kGridSlots, setup_.row_count());
    for (int k = 1; k <= shown; ++k) {
        auto* slot = new RowSlot(setup_.devices(), large_fonts_, pane_);
        // Slots stack below a one-pixel border: with 27-pixel rows, slot 3 starts at y = 1 + 2 *
        // 27 = 55.
        slot->setGeometry(1, 1 + (k - 1) * row_height_, 600, row_height_);
        connect(slot, &RowSlot::device_chosen, this, &configW::device_chosen);
        connect(slot, &RowSlot::operation_chosen, this, &configW::operation_chosen);
        connect(slot, &RowSlot::file_typed, this, &configW::file_typed);
        connect(slot, &RowSlot::browse_requested, this, &configW::browse_requested);
        slot->show();
        slots_.push_back(slot);
    }
    if (setup_.row_count() > kGridSlots) {
        scroll_bar_->setRange(0, grid_scroll_maximum(setup_.row_count(), visible_row_count()));
        scroll_bar_->setPageStep(kGridSlots);
        scroll_bar_->setValue(0);
        scroll_bar_->show();
    } else {
        scroll_bar_->hide();
    }
    // Must follow the show or hide above, because the pane gives up the bar's width only when the
    // bar is shown.
    place_pane();
    fill_slots();
}

void configW::fill_slots() {
    // Slot i shows row top_ + 1 + i, so with top_ = 2 the first slot shows row 3. A slot whose row
    // does not exist keeps its contents.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (const ConfigRow* row = setup_.row_at(top_ + 1 + static_cast<int>(i))) slots_[i]->show_row(*row);
}

void configW::refresh_row(int row) {
    for (RowSlot* slot : slots_)
        if (slot->row_index() == row)
            if (const ConfigRow* r = setup_.row_at(row)) slot->show_row(*r);
}

void configW::refresh_status(int row) {
    for (RowSlot* slot : slots_)
        if (slot->row_index() == row)
            if (const ConfigRow* r = setup_.row_at(row)) slot->show_status(*r);
}

// An empty target means the event moves nothing. The value is still set to top_, which returns a
// released thumb to the true position; setValue does not emit actionTriggered, so this cannot
// loop.
void configW::scroll(ScrollEvent event, int thumb) {
    if (setup_.row_count() <= kGridSlots) return;
    const std::optional<int> target = grid_scroll_target(top_, event, thumb, setup_.row_count(), visible_row_count());
    if (target) {
        top_ = *target;
        fill_slots();
    }
    scroll_bar_->setValue(top_);
}

}  // namespace torvex::shell::gui
