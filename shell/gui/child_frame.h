// ChildFrame: a window of the main window whose close box asks its owner first. The grid and the
// messages window are panes of the main window's splitter, each under a caption strip of its own (title
// and close box); the UES windows are windows of their own over the main window. The grid asks the save
// question as it closes, the messages window hides instead of going away.
#pragma once

#include <QCloseEvent>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace torvex::shell::gui {

class ChildFrame : public QWidget {
    Q_OBJECT
public:
    enum class Kind { pane, window };
    // A window is a top-level window over `parent`; a pane lives in it.
    explicit ChildFrame(Kind kind = Kind::pane, QWidget* parent = nullptr);

    // The frame shows `widget` below its caption (a pane's) and owns it.
    void setWidget(QWidget* widget);
    QWidget* widget() const { return widget_; }
    QLabel* caption() const { return caption_; }
    QToolButton* close_box() const { return close_box_; }

    // A window: shown at `size`, its top left `offset` into the owner's client area and kept on the
    // owner's screen.
    void show_over(QWidget* owner, QSize size, QPoint offset);

    // True: the window may close. Unset: it closes.
    std::function<bool()> on_close;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QVBoxLayout* layout_;
    QWidget* widget_ = nullptr;
    QLabel* caption_ = nullptr;  // panes only
    QToolButton* close_box_ = nullptr;
};

}  // namespace torvex::shell::gui
