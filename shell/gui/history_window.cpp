// The History window's filter, table and reading of the production database.
#include "shell/gui/history_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <system_error>

#include "production/production_database.h"

namespace torvex::shell::gui {

namespace {

const QStringList kColumns{"Run",  "Started", "Command", "Serial",   "Board", "Status",
                           "Code", "Result",  "Port",    "Operator", "Setup"};

QString text_of(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

QString number_of(const std::optional<std::int64_t>& number) {
    return number ? QString::number(*number) : QString();
}

}  // namespace

HistoryWindow::HistoryWindow(std::filesystem::path database, QWidget* owner)
    : QWidget(owner, Qt::Window), database_(std::move(database)) {
    setWindowTitle("Production History");
    serial_ = new QLineEdit(this);
    serial_->setPlaceholderText("any");
    since_ = new QLineEdit(this);
    since_->setPlaceholderText("YYYY-MM-DD (UTC)");
    setup_ = new QLineEdit(this);
    setup_->setPlaceholderText("any setup (its full path)");
    failed_ = new QCheckBox("Only runs that did not pass", this);
    auto* refresh_button = new QPushButton("&Refresh", this);
    auto* filter = new QFormLayout();
    filter->addRow("&Serial:", serial_);
    filter->addRow("S&ince:", since_);
    filter->addRow("Se&tup:", setup_);
    filter->addRow(failed_);
    auto* top = new QHBoxLayout();
    top->addLayout(filter, 1);
    top->addWidget(refresh_button, 0, Qt::AlignBottom);
    table_ = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
    table_->setHorizontalHeaderLabels(kColumns);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    status_ = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addWidget(status_);
    for (QLineEdit* field : {serial_, since_, setup_})
        connect(field, &QLineEdit::returnPressed, this, &HistoryWindow::refresh);
    connect(failed_, &QCheckBox::toggled, this, &HistoryWindow::refresh);
    connect(refresh_button, &QPushButton::clicked, this, &HistoryWindow::refresh);
    resize(900, 420);
    refresh();
}

QString HistoryWindow::status_text() const {
    return status_->text();
}

void HistoryWindow::refresh() {
    table_->setRowCount(0);
    production::HistoryFilter filter{.failed = failed_->isChecked()};
    if (const QString serial = serial_->text().trimmed(); !serial.isEmpty()) {
        bool ok = false;
        filter.serial = serial.toLongLong(&ok);
        if (!ok) {
            status_->setText("The serial is a whole number.");
            return;
        }
    }
    if (const QString since = since_->text().trimmed(); !since.isEmpty()) {
        if (!production::is_record_time(since.toStdString())) {
            status_->setText("Since takes a date YYYY-MM-DD.");
            return;
        }
        filter.since = since.toStdString();
    }
    if (const QString setup = setup_->text().trimmed(); !setup.isEmpty()) filter.setup = setup.toStdString();
    std::error_code ec;
    if (database_.empty() || !std::filesystem::exists(database_, ec)) {
        status_->setText(database_.empty() ? "No production database (--no-record)."
                                           : "No runs recorded yet (" + QString::fromStdString(database_.string()) +
                                                 " does not exist).");
        return;
    }
    auto db = production::ProductionDatabase::open(database_);
    auto runs = db ? (*db)->history(filter) : std::unexpected(db.error());
    if (!runs) {
        status_->setText("The production database cannot be read: " + QString::fromStdString(runs.error().text));
        return;
    }
    table_->setRowCount(static_cast<int>(runs->size()));
    for (int r = 0; r < static_cast<int>(runs->size()); ++r) {
        const production::RunRecord& run = (*runs)[static_cast<std::size_t>(r)];
        const QStringList cells{QString::number(run.id),
                                QString::fromStdString(run.start.started),
                                QString::fromStdString(run.start.command),
                                number_of(run.serial),
                                text_of(run.start.board_id),
                                QString::fromStdString(run.status),
                                number_of(run.code),
                                text_of(run.text),
                                QString::fromStdString(run.start.port),
                                QString::fromStdString(run.start.operator_name),
                                QString::fromStdString(run.start.setup_path)};
        for (int c = 0; c < cells.size(); ++c) table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    table_->resizeColumnsToContents();
    status_->setText(QString::number(runs->size()) + (runs->size() == 1 ? " run" : " runs") + " in " +
                     QString::fromStdString(database_.string()));
}

}  // namespace torvex::shell::gui
