// configW: the configuration grid. Headings, and a row pane of one row slot for each whole row that fits
// it, showing rows t+1 .. t+slots of the setup; with more rows than slots a scroll bar (and the mouse
// wheel) moves t by the grid's scrolling rule. The grid follows its size: a taller grid gets more slots,
// a wider one a wider file field. Edits in the slots are handed on as signals naming the row; the grid
// redraws from the setup.
#pragma once

#include <QWidget>
#include <vector>

#include "shell/commands/scroll_rules.h"
#include "shell/model/configuration_setup.h"

class QLabel;
class QScrollBar;

namespace torvex::shell::gui {

class RowSlot;

class configW : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeadingsHeight = 23;

    // `loaded_stream`: the form Load ISP File opens, without headings, rows or scroll bar. `large_fonts`:
    // large-font mode's fonts and 27-pixel rows.
    configW(const ConfigurationSetup& setup, bool loaded_stream, bool large_fonts = false, QWidget* parent = nullptr);

    // Builds the slots for the setup's rows (call once the window has its size).
    void build_rows();
    // Redraws row `row` (all of it, or only its status) if a slot shows it.
    void refresh_row(int row);
    void refresh_status(int row);

    // One scroll event as the scroll bar reports it; `thumb`: where the thumb was released.
    void scroll(ScrollEvent event, int thumb = 0);
    int first_row_offset() const { return top_; }
    // V: the whole rows that fit the row pane.
    int visible_row_count() const;
    // The slot showing row `row`, or null when it is scrolled out of view.
    RowSlot* slot_of_row(int row) const;
    int row_height() const { return row_height_; }
    const std::vector<RowSlot*>& row_slots() const { return slots_; }
    QScrollBar* scroll_bar() const { return scroll_bar_; }

Q_SIGNALS:
    void device_chosen(int row, int device);
    void operation_chosen(int row, int operation);
    void file_typed(int row, const QString& text);
    void browse_requested(int row);
    // A fuse file was dropped on the slot of row `row`.
    void file_dropped(int row, const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill_slots();
    void place_pane();
    // As many slots as fit the pane, t kept in the new range, the scroll bar set to them.
    void fit_slots();
    RowSlot* make_slot();
    void wheel_rows(QWheelEvent* event);

    const ConfigurationSetup& setup_;
    bool loaded_stream_;
    bool large_fonts_;
    int row_height_;
    QWidget* pane_;
    QScrollBar* scroll_bar_;
    std::vector<QLabel*> headings_;
    std::vector<RowSlot*> slots_;
    bool rows_built_ = false;
    int top_ = 0;          // t: the first shown row minus 1
    int wheel_angle_ = 0;  // wheel turn not yet a whole row (eighths of a degree)
};

}  // namespace torvex::shell::gui
