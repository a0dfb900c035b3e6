// StatusProgress: the status bar's progress while a command runs: a text of its own beside the bar
// ("row 35 of 60: zanKMR5110 programming", "BOARD1.PAT (file 1 of 2), line 35 of 400"), as wide as it
// needs, and the Stop button for a command that honours Stop, its tooltip saying what Stop does there.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>

class QLabel;
class QProgressBar;
class QPushButton;

namespace torvex::shell::gui {

class StatusProgress : public QWidget {
    Q_OBJECT
public:
    explicit StatusProgress(QWidget* parent = nullptr);

    // A command starts: nothing reported yet; `stop_tip` empty: the command runs to its end (no Stop).
    void begin(const QString& stop_tip);
    // The command has ended: the pane hides.
    void end();
    void progress(std::string_view what, int done, int total);
    void array_progress(std::string_view device, std::string_view work, int done, int total);

    QLabel* text_label() const { return text_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* stop_button() const { return stop_; }

Q_SIGNALS:
    void stop_clicked();

private:
    void show_state();

    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* stop_;
    bool stoppable_ = false;
    struct {
        int done = 0, total = 0, array_done = 0, array_total = 0;
        std::string what, device, work;
    } state_;
};

}  // namespace torvex::shell::gui
