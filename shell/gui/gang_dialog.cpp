// The Production Gang dialog's ports, Run and table per board.
#include "shell/gui/gang_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

namespace torvex::shell::gui {

GangDialog::GangDialog(RunGang run, QWidget* owner) : QDialog(owner), run_(std::move(run)) {
    setWindowTitle("Production Gang");
    auto* label = new QLabel("&Ports, one board a line (sim:FILE, ppdev:/dev/parport1, ...):", this);
    ports_ = new QPlainTextEdit(this);
    ports_->setMaximumHeight(ports_->fontMetrics().lineSpacing() * 6);
    label->setBuddy(ports_);
    boards_ = new QTreeWidget(this);
    boards_->setColumnCount(5);
    boards_->setHeaderLabels({"Board / row", "Serial / device", "Result / operation", "Status", "Why / file"});
    boards_->header()->setStretchLastSection(true);
    summary_ = new QLabel(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* run_button = buttons->addButton("&Run", QDialogButtonBox::ActionRole);
    connect(run_button, &QPushButton::clicked, this, &GangDialog::run);
    connect(buttons, &QDialogButtonBox::rejected, this, &GangDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(ports_);
    layout->addWidget(boards_, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons);
    resize(720, 420);
}

QString GangDialog::summary_text() const {
    return summary_->text();
}

void GangDialog::run() {
    std::vector<std::string> ports;
    std::set<std::string> seen;
    for (const QString& line : ports_->toPlainText().split('\n')) {
        const std::string port = line.trimmed().toStdString();
        if (port.empty()) continue;
        if (!seen.insert(port).second) {
            summary_->setText(QString::fromStdString("The port " + port + " is given twice: each board has its own."));
            return;
        }
        ports.push_back(port);
    }
    if (ports.empty()) {
        summary_->setText("Give each board's port, one a line.");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const production::GangResult result = run_(ports);
    QApplication::restoreOverrideCursor();
    show_result(result);
}

void GangDialog::show_result(const production::GangResult& result) {
    boards_->clear();
    if (!result.refused.empty()) {
        summary_->setText(QString::fromStdString("No board was started: " + result.refused));
        return;
    }
    int passed = 0;
    for (const production::GangBoardResult& board : result.boards) {
        passed += board.ok ? 1 : 0;
        auto* item = new QTreeWidgetItem(
            boards_, {QString::fromStdString(board.port), board.serial ? QString::number(*board.serial) : QString(),
                      board.ok ? "PASS" : "FAIL", QString(), QString::fromStdString(board.problem)});
        for (const production::RowOutcome& row : board.rows)
            new QTreeWidgetItem(item, {QString::number(row.position), QString::fromStdString(row.device),
                                       QString::fromStdString(row.operation), QString::fromStdString(row.status),
                                       QString::fromStdString(row.file)});
        item->setExpanded(true);
    }
    for (int c = 0; c < boards_->columnCount() - 1; ++c) boards_->resizeColumnToContents(c);
    summary_->setText(QString("%1 of %2 boards passed").arg(passed).arg(result.boards.size()));
}

}  // namespace torvex::shell::gui
