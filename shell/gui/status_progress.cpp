// The status bar's progress pane.
#include "shell/gui/status_progress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace torvex::shell::gui {

namespace {

constexpr int kBarWidth = 160;
constexpr int kShortestBar = 60;  // on a narrow window the bar gives way before the text
constexpr int kScale = 1000;

QString text_of(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

StatusProgress::StatusProgress(QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)), bar_(new QProgressBar(this)), stop_(new QPushButton("Stop", this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    text_->setTextFormat(Qt::PlainText);
    bar_->setTextVisible(false);  // the text stands beside the bar, where it has the room it needs
    bar_->setMinimumWidth(kShortestBar);
    bar_->setMaximumWidth(kBarWidth);
    bar_->setRange(0, kScale);
    row->addWidget(text_);
    row->addWidget(bar_, 1);
    row->addWidget(stop_);
    connect(stop_, &QPushButton::clicked, this, &StatusProgress::stop_clicked);
    hide();
}

void StatusProgress::begin(const QString& stop_tip) {
    state_ = {};
    stoppable_ = !stop_tip.isEmpty();
    stop_->setToolTip(stop_tip);
    text_->clear();
    text_->setMinimumWidth(0);
    bar_->setValue(0);
}

void StatusProgress::end() {
    hide();
    stoppable_ = false;
}

void StatusProgress::progress(std::string_view what, int done, int total) {
    state_.what = std::string(what);
    state_.done = done;
    state_.total = total;
    state_.array_done = state_.array_total = 0;
    show_state();
}

void StatusProgress::array_progress(std::string_view device, std::string_view work, int done, int total) {
    state_.device = std::string(device);
    state_.work = std::string(work);
    state_.array_done = done;
    state_.array_total = total;
    show_state();
}

void StatusProgress::show_state() {
    const auto& p = state_;
    int value = 0;
    QString text;
    if (p.total > 0) {
        const double within = p.array_total > 0 ? static_cast<double>(p.array_done) / p.array_total : 0.0;
        value = static_cast<int>(kScale * (p.done + within) / p.total);
        text = QString("%1 %2 of %3").arg(text_of(p.what)).arg(std::min(p.done + 1, p.total)).arg(p.total);
    } else if (p.array_total > 0) {
        value = kScale * p.array_done / p.array_total;
    }
    if (p.array_total > 0 && p.array_done < p.array_total)
        text += QString(text.isEmpty() ? "%1 %2" : ": %1 %2").arg(text_of(p.device), text_of(p.work));
    text_->setText(text);
    // The pane only grows during a command, so the bar does not jump about as the text changes.
    text_->setMinimumWidth(std::max(text_->minimumWidth(), text_->fontMetrics().horizontalAdvance(text) + 8));
    stop_->setVisible(stoppable_);
    show();
    bar_->setValue(std::clamp(value, 0, kScale));  // last: a watcher of the value sees the text and Stop
    QApplication::processEvents();
}

}  // namespace torvex::shell::gui
