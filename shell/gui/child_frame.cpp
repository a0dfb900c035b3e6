// A pane's caption strip, or a window of its own, around one of the main window's child windows.
#include "shell/gui/child_frame.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvex::shell::gui {

// Wraps one child widget either as a pane with a caption strip or as a bare top-level window. Only
// a pane gets the label and close button, so both pointers stay null for a window. The caption
// follows the window title, and every close request passes through closeEvent, where the owner's
// callback can refuse it.
ChildFrame::ChildFrame(Kind kind, QWidget* parent)
    : QWidget(parent, kind == Kind::window ? Qt::Window : Qt::Widget), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    if (kind == Kind::window) return;
    auto* strip = new QFrame(this);
    strip->setObjectName("caption");
    strip->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Midlight);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 1, 1, 1);
    caption_ = new QLabel(strip);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setMinimumWidth(1);  // a long file name is cut by the strip, not the splitter
    close_box_ = new QToolButton(strip);
    close_box_->setAutoRaise(true);
    close_box_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_box_->setToolTip("Close");
    row->addWidget(caption_, 1);
    row->addWidget(close_box_);
    layout_->addWidget(strip);
    connect(this, &QWidget::windowTitleChanged, caption_, &QLabel::setText);
    connect(close_box_, &QToolButton::clicked, this, &QWidget::close);
}

void ChildFrame::setWidget(QWidget* widget) {
    widget_ = widget;
    widget->setParent(this);
    layout_->addWidget(widget, 1);
}

void ChildFrame::show_over(QWidget* owner, QSize size, QPoint offset) {
    const QScreen* screen = owner->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    // Resized first, because the limits below use the final width and height.
    resize(size.boundedTo(room.size()));
    QPoint at = owner->mapToGlobal(QPoint(0, 0)) + offset;
    // With a room from 0 to 1919 and a width of 640, a wish for 1520 becomes 1279. The inner max
    // keeps the upper limit from falling below the lower one, which std::clamp does not allow,
    // when a minimum size makes the frame larger than the screen.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.right() - width(), room.left())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.bottom() - height(), room.top())));
    move(at);
    show();
    raise();
    activateWindow();
}

// Ignoring the event keeps the frame open.
void ChildFrame::closeEvent(QCloseEvent* event) {
    if (on_close && !on_close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace torvex::shell::gui
