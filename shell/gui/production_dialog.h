// The Production Line dialog: serial numbers on or off, the first, the step, the last, the row whose UES
// takes them and a new serial even for a board that carries one; the board's barcode and the operator. The
// fields are checked by production/line_settings (the same rules as torvex-cli's options); a field that
// cannot be used is named under them and the dialog stays open. Run Operation uses what OK kept.
#pragma once

#include <QDialog>

#include "production/line_settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace torvex::shell::gui {

class ProductionDialog : public QDialog {
    Q_OBJECT
public:
    ProductionDialog(const production::LineSettings& settings, QWidget* owner);

    // What OK accepted (the settings given until then).
    const production::LineSettings& settings() const { return settings_; }

    QCheckBox* serials_box() const { return serials_; }
    QLineEdit* start_field() const { return start_; }
    QLineEdit* step_field() const { return step_; }
    QLineEdit* end_field() const { return end_; }
    QLineEdit* row_field() const { return row_; }
    QCheckBox* new_serial_box() const { return new_serial_; }
    QLineEdit* board_id_field() const { return board_id_; }
    QLineEdit* operator_field() const { return operator_; }
    QString problem_text() const;

public Q_SLOTS:
    void accept() override;

private:
    void enable_serial_fields();

    production::LineSettings settings_;
    QCheckBox* serials_;
    QLineEdit* start_;
    QLineEdit* step_;
    QLineEdit* end_;
    QLineEdit* row_;
    QCheckBox* new_serial_;
    QLineEdit* board_id_;
    QLineEdit* operator_;
    QLabel* problem_;
};

}  // namespace torvex::shell::gui
