// One line of the grid: index label, device list, Browse button, file field, operation list and status
// label, showing whichever row the grid puts in it. Filling it from a row emits no edit.
#pragma once

#include <QWidget>

#include "shell/model/configuration_setup.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace torvex::shell::gui {

class RowSlot : public QWidget {
    Q_OBJECT
public:
    // `large_fonts`: the grid fonts of large-font mode.
    RowSlot(const DeviceList& devices, bool large_fonts, QWidget* parent);

    // Shows `row` (its index, device, file, operation and status).
    void show_row(const ConfigRow& row);
    void show_status(const ConfigRow& row);
    int row_index() const { return row_index_; }

    QLabel* index_label() const { return index_; }
    QComboBox* device_list() const { return device_; }
    QPushButton* browse_button() const { return browse_; }
    QLineEdit* file_field() const { return file_; }
    QComboBox* operation_list() const { return operation_; }
    QLabel* status_label() const { return status_; }

Q_SIGNALS:
    void device_chosen(int row, int device);
    void operation_chosen(int row, int operation);
    void file_typed(int row, const QString& text);
    void browse_requested(int row);

protected:
    // The controls stand in the grid's columns for the slot's width.
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kControlHeight = 24;
    void place_controls(int width);

    int row_index_ = 0;
    bool filling_ = false;  // set while the controls are filled from the model
    QLabel* index_;
    QComboBox* device_;
    QPushButton* browse_;
    QLineEdit* file_;
    QComboBox* operation_;
    QLabel* status_;
};

}  // namespace torvex::shell::gui
