// CMainFrame: the desktop program's main window. It owns the shell session (and so the setup), builds
// the menus and toolbar from the menu table, shows prompts, progress and the key indicators in the status
// bar. The grid (configW) and the messages window (msgW) fill its client area, one above the other with a
// splitter between them; the two UES windows are windows of their own over it. Its geometry, the
// splitter and the setups opened last are kept between runs. It is the session's UserInterface; every
// command it runs is a shell/commands routine.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "jedec/ues_text.h"
#include "production/gang_run.h"
#include "production/session_record.h"
#include "shell/commands/ate_generation.h"
#include "shell/commands/ate_simulation.h"
#include "shell/commands/command_rules.h"
#include "shell/commands/shell_session.h"
#include "shell/commands/stream_commands.h"
#include "shell/commands/user_interface.h"
#include "shell/gui/chip_ues_window.h"
#include "shell/gui/history_window.h"
#include "shell/gui/ues_window.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace torvex::shell::gui {

class ChildFrame;
class configW;
class msgW;
class ueswin;
class chipues;
class HelpWindow;

class StatusProgress;
class WindowSettings;

inline constexpr const char* kMainTitle = "QTN Fusewright Version 1.3.3";

struct MainFrameOptions {
    std::string simulated_notice;           // names the simulated board in the first message line (and the title)
    std::string simulated_title;            // a shorter name of it for the title bar; empty: the notice
    std::function<void()> after_command;    // e.g. save a simulated board back
    std::optional<bool> large_fonts;        // large-font mode; unset: chosen by the system font
    std::string settings_file;              // an INI file for the remembered window state; empty: the user's
    production::RecordOptions records;      // the production database Run Operation records in (empty: none)
    production::GangPortOpener gang_ports;  // how Production Gang reaches each board (unset: it cannot)
};

class CMainFrame : public QMainWindow, public UserInterface {
    Q_OBJECT
public:
    // `devices` and `engine` must outlive the window.
    CMainFrame(const DeviceList& devices, Engine& engine, MainFrameOptions options = {});
    ~CMainFrame() override;

    // Start-up after the window is shown: the simulated-board line, the cable search, the board released.
    void start();

    ShellSession& session() { return *session_; }
    QAction* action(int id) const;
    void run_command(int id);
    // The Production History window, opened or brought up and read again.
    void show_history();
    HistoryWindow* history_window() const { return history_; }
    // The Production Line dialog; OK keeps its settings for the next Run Operations.
    void show_production_line();
    // The Production Gang dialog: the saved setup run on several ports at once with the line's settings.
    void show_gang();
    // What its Run does with the ports given.
    production::GangResult run_gang(const std::vector<std::string>& ports);
    const production::LineSettings& line_settings() const { return line_; }
    void set_line_settings(production::LineSettings settings) { line_ = std::move(settings); }
    // Menus and toolbar buttons enabled by the commands' rules.
    void refresh_actions();

    configW* grid() const { return grid_; }
    ChildFrame* grid_frame() const { return grid_frame_; }
    msgW* messages() const { return messages_; }
    ChildFrame* messages_frame() const { return messages_frame_; }
    ueswin* ues_editor() const { return ues_editor_; }
    chipues* board_ues() const { return board_ues_; }
    QSplitter* splitter() const { return splitter_; }
    QMenu* recent_menu() const { return recent_menu_; }
    QProgressBar* progress_bar() const;
    QPushButton* stop_button() const;
    QString progress_text() const;
    StatusProgress* status_progress() const { return status_progress_; }
    bool busy() const { return wait_depth_ > 0; }
    bool large_fonts() const { return large_fonts_; }
    // The ATE dialogs' values as their last OK left them.
    const AteOptions& ate_options() const { return ate_options_; }
    const SimulationOptions& simulation_options() const { return simulation_options_; }

    // UserInterface.
    void show_message(std::string_view text) override;
    BoxAnswer message_box(std::string_view text, std::string_view title, BoxIcon icon, BoxButtons buttons) override;
    std::optional<std::string> open_file_dialog(const FileDialogSpec& spec) override;
    std::optional<std::string> save_file_dialog(const FileDialogSpec& spec) override;
    std::optional<int> ask_device_count() override;
    void grid_opened(std::string_view title) override;
    void grid_title(std::string_view title) override;
    void grid_closed() override;
    void row_changed(int row) override;
    void status_changed(int row) override;
    void wait_cursor(bool on) override;
    void bring_messages_to_top() override;
    void bring_grid_to_top() override;
    void progress(std::string_view what, int done, int total) override;
    void array_progress(std::string_view device, std::string_view work, int done, int total) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void build_toolbar();
    void build_status_bar();
    void create_messages_window();
    void connect_grid();
    void open_ues_editor(UesForm form);
    void open_board_ues(UesForm form);
    void show_help(bool using_help);
    void port_assignment();
    void generate_ate_vectors();
    void simulate_ate_testing();
    void set_busy(bool busy);
    void show_key_indicators();
    // On the screen: the geometry of the last run, else a size that shows the title, centred.
    void place_window();
    void keep_splitter();
    void show_recent_setups();
    void open_recent_setup(const QString& path);
    void note_recent_setup();
    bool ask_to_stop_and_close();

    std::shared_ptr<const void> operations_;  // the engine's device operations, installed by the window
    std::unique_ptr<ShellSession> session_;
    QPointer<HistoryWindow> history_;         // the Production History window, once opened
    production::LineSettings line_;           // serials, barcode and operator for Run Operation
    std::unique_ptr<StreamCommands> stream_;  // the stream the engine holds and its bookkeeping
    MainFrameOptions options_;
    std::unique_ptr<WindowSettings> settings_;
    QSplitter* splitter_ = nullptr;
    QMenu* recent_menu_ = nullptr;
    std::map<int, QAction*> actions_;
    msgW* messages_ = nullptr;
    ChildFrame* messages_frame_ = nullptr;
    configW* grid_ = nullptr;
    ChildFrame* grid_frame_ = nullptr;
    QPointer<ueswin> ues_editor_;  // null again once the window is closed
    QPointer<chipues> board_ues_;
    HelpWindow* help_ = nullptr;
    QLabel* idle_prompt_ = nullptr;  // "For Help, press F1"
    StatusProgress* status_progress_ = nullptr;
    QLabel* key_labels_[3] = {};
    bool key_locks_[3] = {};  // CAP, NUM, SCRL as the keys have toggled them while the program runs
    int wait_depth_ = 0;
    bool large_fonts_ = false;      // decided once, as the window is made
    QString stop_tip_;              // what Stop does for the command running; empty: it has no Stop
    bool close_after_run_ = false;  // the person chose to stop the run and close the window
    AteOptions ate_options_;
    SimulationOptions simulation_options_;
};

}  // namespace torvex::shell::gui
