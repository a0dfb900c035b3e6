// The Production Gang dialog: the ports of several boards (one a line), Run, and a table per board at the
// end: its port, serial, PASS or FAIL and why, and under it the setup's rows as its run left them. The runs
// are production/gang_run's; the dialog only collects the ports and shows the result.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "production/gang_run.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace torvex::shell::gui {

class GangDialog : public QDialog {
    Q_OBJECT
public:
    using RunGang = std::function<production::GangResult(const std::vector<std::string>& ports)>;
    GangDialog(RunGang run, QWidget* owner);

    QPlainTextEdit* ports_field() const { return ports_; }
    QTreeWidget* boards() const { return boards_; }
    QString summary_text() const;

public Q_SLOTS:
    // Runs the setup on every port given, then shows each board.
    void run();

private:
    void show_result(const production::GangResult& result);

    RunGang run_;
    QPlainTextEdit* ports_;
    QTreeWidget* boards_;
    QLabel* summary_;
};

}  // namespace torvex::shell::gui
