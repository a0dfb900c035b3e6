// The board UES display.
#include "shell/gui/chip_ues_window.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

#include "shell/gui/scroll_events.h"

#include "shell/gui/child_frame.h"
#include "shell/gui/qt_boxes.h"
#include "shell/gui/toolbar_icons.h"

namespace torvex::shell::gui {

namespace {

// Shows the UES text of each chip in a scrolling list inside its own top-level frame. The
// constructor builds all rows once on a holder widget; scrolling only shifts that holder behind
// the pane. position_ is the offset in pixels that counts, and the scroll bar is made to follow it
// after every action, release and resize.
constexpr int kPaneTop = 23;
constexpr int kDisplayWidth = 640;
constexpr int kRowsAtOpening = 8;  // a longer chain opens with this many rows in view and a scroll bar
// The scrolling rule never moves to within three rows of the end, so a pane of fewer than four rows
// could never show the last one: the window keeps at least four in view.
constexpr int kFewestRowsShown = 4;

QLabel* label_at(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

}  // namespace

chipues::chipues(std::vector<ChipUesRow> rows, UesForm form, QWidget* owner)
    : rows_(std::move(rows)),
      frame_(new ChildFrame(ChildFrame::Kind::window, owner)),
      pane_(new QFrame(this)),
      rows_holder_(new QWidget(pane_)),
      scroll_bar_(new QScrollBar(Qt::Vertical, this)) {
    // Cut before any row widget is made, so the widgets, the holder's height and the scroll range
    // all follow the same count.
    if (static_cast<int>(rows_.size()) > kMaxChipRowsShown) rows_.resize(kMaxChipRowsShown);
    // Closing the frame deletes it, and this widget with it, since setWidget makes the frame its
    // parent. Pointers to either are dead after that.
    frame_->setAttribute(Qt::WA_DeleteOnClose);
    frame_->setWidget(this);
    frame_->setWindowTitle("Display Board UES");
    frame_->setWindowIcon(program_icon());
    frame_->setWindowFlags(frame_->windowFlags() & ~Qt::WindowMaximizeButtonHint);
    QLabel* device = label_at(this, "Device", 32, 5, 53, 20);
    // QRect::right() is the last pixel inside, hence the + 1: 32 + 53 - 1 = 84, so the second
    // heading starts at 85 + 200 = 285.
    const int second_x = device->geometry().right() + 1 + 200;
    QLabel* field =
        label_at(this, form == UesForm::hex ? "UES Field In Hexidecimal" : "UES Field In ASCII", second_x, 5, 200, 20);
    auto* close = new QPushButton("Close", this);
    close->setGeometry(field->geometry().right() + 1 + 40, 2, 60, 20);
    connect(close, &QPushButton::clicked, frame_, &QWidget::close);
    static_cast<QFrame*>(pane_)->setFrameStyle(QFrame::Box | QFrame::Plain);
    for (std::size_t i = 0; i < rows_.size(); ++i) row_windows_.push_back(make_row(rows_[i], rows_holder_));
    rows_holder_->resize(620, static_cast<int>(rows_.size()) * kChipRowHeight);
    // Without tracking, the value stays put while the thumb is dragged; the list moves once, on
    // release.
    scroll_bar_->setTracking(false);
    scroll_bar_->hide();
    // Qt has already moved the slider by its own step when this signal arrives, but has not yet
    // taken that over as the value. Writing position_ back makes the result of scroll() win.
    connect(scroll_bar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (const std::optional<ScrollEvent> e = scroll_event_of(action)) scroll(*e);
        scroll_bar_->setSliderPosition(position_);
    });
    connect(scroll_bar_, &QAbstractSlider::sliderReleased, this,
            [this] { scroll(ScrollEvent::thumb_released, scroll_bar_->sliderPosition()); });

    // The pane's border is inside it: the rows at opening fit whole.
    const int pane_height = std::min(std::max(row_count(), 1), kRowsAtOpening) * kChipRowHeight + 2;
    // Set before show_over, whose resize respects it: a single chip asks for a pane one row high
    // and still gets room for four.
    frame_->setMinimumSize(kDisplayWidth / 2, kPaneTop + kFewestRowsShown * kChipRowHeight + 2);
    frame_->show_over(owner, QSize(kDisplayWidth, kPaneTop + pane_height), QPoint(20, 20));
    setFocus();
}

QWidget* chipues::make_row(const ChipUesRow& row, QWidget* parent) {
    auto* window = new QFrame(parent);
    window->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The place comes from the chain position, not the index in the list. The holder is only as
    // high as the number of rows, so positions must run from 1 to that number for every row to be
    // seen.
    window->setGeometry(0, (row.position - 1) * kChipRowHeight, 610, kChipRowHeight);
    QLabel* index = label_at(window, QString::number(row.position), 5, 1, 22, 21);
    index->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    index->setAlignment(Qt::AlignCenter);
    label_at(window, "Bits:", 32, 1, 32, 21);
    label_at(window, QString::number(4 * static_cast<int>(row.text.size())), 66, 1, 34, 21);
    label_at(window, qt_text(" " + row.device_name), 5, 22, 100, 21);
    auto* text = new QPlainTextEdit(window);
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setWordWrapMode(QTextOption::WrapAnywhere);
    text->setPlainText(QString::fromLatin1(row.text.data(), static_cast<qsizetype>(row.text.size())).toUpper());
    text->setGeometry(105, 1, 488, 43);
    return window;
}

void chipues::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar shows while some row is out of view.
    const int pane_height = height() - kPaneTop;
    // The 2 is the pane's border, top and bottom. Eight rows in a pane of eight row heights + 2
    // fit exactly, and the bar stays hidden.
    scroll_bar_->setVisible(row_count() * kChipRowHeight > pane_height - 2);
    // isHidden() is asked because isVisible() is also false while the parent is not yet on screen,
    // as during the resize before the first show.
    const int bar = !scroll_bar_->isHidden() ? scroll_bar_->sizeHint().width() : 0;
    pane_->setGeometry(0, kPaneTop, width() - bar, pane_height);
    scroll_bar_->setGeometry(width() - bar, kPaneTop, bar, pane_height);
    scroll_bar_->setRange(0, chip_scroll_maximum(row_count(), pane_->height()));
    // A taller pane lowers the maximum, so an offset near the end is pulled back to it.
    position_ = std::min(position_, scroll_bar_->maximum());
    scroll_bar_->setSingleStep(kChipRowHeight);
    scroll_bar_->setPageStep(std::max(pane_->height(), 1));
    place_rows();
}

// When no target is given the offset stays, but the bar is still set to it, which returns a thumb
// that was dragged without effect.
void chipues::scroll(ScrollEvent event, int thumb) {
    if (const std::optional<int> target = chip_scroll_target(position_, event, thumb, row_count(), pane_->height()))
        position_ = *target;
    scroll_bar_->setValue(position_);
    place_rows();
}

// An offset of 90 puts the holder at y = -90; the rows keep their places inside it.
void chipues::place_rows() {
    rows_holder_->move(0, -position_);
}

}  // namespace torvex::shell::gui
