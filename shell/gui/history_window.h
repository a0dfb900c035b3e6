// The History window: the runs the production database holds, with the filter torvex-cli history takes
// (serial, since a date, setup, failed only), as a table, newest last. A window of its own over the main
// window; it reads the database when opened and on Refresh, and never writes it.
#pragma once

#include <QWidget>
#include <filesystem>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace torvex::shell::gui {

class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // `database`: the file the runs are recorded in (empty: none, the window says so).
    HistoryWindow(std::filesystem::path database, QWidget* owner);

    QLineEdit* serial_field() const { return serial_; }
    QLineEdit* since_field() const { return since_; }
    QLineEdit* setup_field() const { return setup_; }
    QCheckBox* failed_box() const { return failed_; }
    QTableWidget* table() const { return table_; }
    // The line under the filter: the count shown, or why there is none.
    QString status_text() const;

public Q_SLOTS:
    // Reads the runs the fields select.
    void refresh();

private:
    std::filesystem::path database_;
    QLineEdit* serial_;
    QLineEdit* since_;
    QLineEdit* setup_;
    QCheckBox* failed_;
    QTableWidget* table_;
    QLabel* status_;
};

}  // namespace torvex::shell::gui
