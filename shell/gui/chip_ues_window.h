// chipues: the UES of every chip on the board (at most 30), read-only, one 46-pixel row per device,
// scrolled in pixel steps by the display's scrolling rule. A window of its own over the main window,
// opened tall enough for every row (as the screen allows) and resizable; a scroll bar whenever its rows
// do not all fit.
#pragma once

#include <QWidget>
#include <vector>

#include "shell/commands/scroll_rules.h"
#include "shell/commands/ues_commands.h"

class QScrollBar;

namespace torvex::shell::gui {

class ChildFrame;

class chipues : public QWidget {
    Q_OBJECT
public:
    chipues(std::vector<ChipUesRow> rows, UesForm form, QWidget* owner);
    QWidget* pane() const { return pane_; }

    ChildFrame* frame() const { return frame_; }
    int row_count() const { return static_cast<int>(rows_.size()); }
    const std::vector<QWidget*>& row_windows() const { return row_windows_; }
    QScrollBar* scroll_bar() const { return scroll_bar_; }
    void scroll(ScrollEvent event, int thumb = 0);
    int scroll_position() const { return position_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* make_row(const ChipUesRow& row, QWidget* parent);
    void place_rows();

    std::vector<ChipUesRow> rows_;
    ChildFrame* frame_;
    QWidget* pane_;
    QWidget* rows_holder_;
    QScrollBar* scroll_bar_;
    std::vector<QWidget*> row_windows_;
    int position_ = 0;
};

}  // namespace torvex::shell::gui
