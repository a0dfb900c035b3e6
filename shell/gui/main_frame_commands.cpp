// The main window's commands: each menu item calls its shell command, or opens the window or dialog
// that shows what the command gave.
#include <QApplication>

#include "shell/commands/ate_commands.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/diagnose.h"
#include "shell/commands/file_commands.h"
#include "shell/commands/port_assignment.h"
#include "shell/commands/ues_commands.h"
#include "shell/gui/ate_dialogs.h"
#include "shell/gui/child_frame.h"
#include "shell/gui/chip_ues_window.h"
#include "shell/gui/gang_dialog.h"
#include "shell/gui/help_window.h"
#include "shell/gui/history_window.h"
#include "shell/gui/main_frame.h"
#include "shell/gui/menu_table.h"
#include "shell/gui/messages_window.h"
#include "shell/gui/production_dialog.h"
#include "shell/gui/small_dialogs.h"
#include "shell/gui/ues_window.h"

namespace torvex::shell::gui {

namespace {

// What Stop does for each command that honours it (the Stop button's tooltip, and the question asked
// when the window is closed during the command); empty: the command runs to its end.
QString stop_tip_of(CommandId id) {
    switch (id) {
        case CommandId::check_setup:
            return "Stop before the next row is checked: the rows checked keep their status; the board is released";
        case CommandId::run_operation:
            return "Stop once the row being worked on is done: the rows after it are not touched; the board is "
                   "released";
        case CommandId::stream_run:
            return "Stop the stream before its next row group: every device of the chain is left half-programmed "
                   "and every row fails; run the stream again to program them";
        case CommandId::stream_verify:
            return "Stop verifying before the next row group: every row fails (not verified); the devices are not "
                   "changed";
        case CommandId::generate_ate:
            return "Stop before the next step: the vector file being written is abandoned (a file of its name keeps "
                   "its old contents); the files finished stand";
        case CommandId::simulate_ate:
            return "Stop the replay before its next vector line: the devices are left as the lines played so far "
                   "left them; the board is released";
        default: return {};
    }
}

}  // namespace

void CMainFrame::run_command(int id) {
    if (busy()) return;
    if (id != kShowMessagesId && id != kShowHistoryId && id != kShowProductionLineId && id != kShowGangId &&
        !command_enabled(*session_, static_cast<CommandId>(id)))
        return;
    std::unique_ptr<production::SessionRunRecord> recorded;
    bool run_ok = false;
    stop_tip_ = stop_tip_of(static_cast<CommandId>(id));
    switch (static_cast<CommandId>(id)) {
        case CommandId::file_new: file_new(*session_); break;
        case CommandId::file_open: file_open(*session_); break;
        case CommandId::file_save: file_save(*session_); break;
        case CommandId::file_save_as: file_save_as(*session_); break;
        case CommandId::app_exit: close(); return;
        case CommandId::port_assignment: port_assignment(); break;
        case CommandId::scan_board: scan_board(*session_); break;
        case CommandId::diagnose_chain: diagnose_chain(*session_, false); break;
        case CommandId::check_setup: check_configuration_setup(*session_); break;
        case CommandId::run_operation: {
            bool refused = false;
            recorded = production::SessionRunRecord::begin(*session_, options_.records, line_, refused);
            if (refused) break;
            run_ok = run_operation(*session_);
            break;
        }
        case CommandId::stream_build: build_stream_command(*session_, *stream_); break;
        case CommandId::stream_verify: verify_stream_command(*session_, *stream_); break;
        case CommandId::stream_run: run_stream_command(*session_, *stream_); break;
        case CommandId::stream_save: save_isp_file(*session_, *stream_); break;
        case CommandId::stream_load: load_isp_file(*session_, *stream_); break;
        case CommandId::edit_ues_hex: open_ues_editor(UesForm::hex); break;
        case CommandId::edit_ues_ascii: open_ues_editor(UesForm::ascii); break;
        case CommandId::board_ues_hex: open_board_ues(UesForm::hex); break;
        case CommandId::board_ues_ascii: open_board_ues(UesForm::ascii); break;
        case CommandId::generate_ate: generate_ate_vectors(); break;
        case CommandId::simulate_ate: simulate_ate_testing(); break;
        case CommandId::help_index: show_help(false); break;
        case CommandId::help_using: show_help(true); break;
        case CommandId::app_about: {
            AboutDialog about(this);
            about.exec();
            break;
        }
        default:
            if (id == kShowMessagesId) messages_frame_->show();
            if (id == kShowHistoryId) show_history();
            if (id == kShowProductionLineId) show_production_line();
            if (id == kShowGangId) show_gang();
            break;
    }
    stop_tip_.clear();
    note_recent_setup();
    if (options_.after_command) options_.after_command();
    // Recorded once the board is saved: a run recorded as passed is what the board holds.
    if (recorded) recorded->end(*session_, run_ok);
    refresh_actions();
}

void CMainFrame::show_production_line() {
    ProductionDialog dialog(line_, this);
    if (dialog.exec() == QDialog::Accepted) line_ = dialog.settings();
}

production::GangResult CMainFrame::run_gang(const std::vector<std::string>& ports) {
    const ConfigurationSetup& setup = session_->setup();
    if (!setup.exists || !setup.has_file_name || setup.modified)
        return {.refused = "save the setup first: each board's worker reads it from its file"};
    if (!options_.gang_ports) return {.refused = "this window cannot reach other boards"};
    return production::run_gang({.setup = setup.file_name,
                                 .ports = ports,
                                 .database = options_.records.database,
                                 .line = line_,
                                 .devices = &session_->devices(),
                                 .log_folder = session_->log_path.parent_path()},
                                options_.gang_ports);
}

void CMainFrame::show_gang() {
    GangDialog dialog([this](const std::vector<std::string>& ports) { return run_gang(ports); }, this);
    dialog.exec();
}

void CMainFrame::show_history() {
    if (!history_) history_ = new HistoryWindow(options_.records.database, this);
    history_->refresh();
    history_->show();
    history_->raise();
}

// The dialog drives the work through three callbacks: browse, OK and stop. They capture this,
// which stays valid because exec() does not return until the dialog is closed. If the preparation
// fails, no dialog appears.
void CMainFrame::generate_ate_vectors() {
    if (!prepare_ate_generation(*session_)) return;
    AteOptionsDialog dialog(
        ate_options_,
        [this](const AteOptions& fields) {
            // The typed fields are stored before the source is browsed for, without waiting for
            // OK.
            ate_options_ = fields;
            return browse_ate_source(*this);
        },
        [this](const AteOptions& fields) {
            // A stop request left from an earlier run would make the first stop_requested() poll
            // end this one at once.
            session_->clear_stop();
            return run_ate_generation(*this, ate_options_, fields, [this] { return session_->stop_requested(); })
                .close_dialog;
        },
        [this] { session_->request_stop(); }, this);
    dialog.exec();
}

void CMainFrame::simulate_ate_testing() {
    AteSimulationDialog dialog(
        simulation_options_,
        [this](const SimulationFields& fields) {
            return run_simulation_ok(*session_, simulation_options_, fields).close_dialog;
        },
        [this] { session_->request_stop(); }, this);
    dialog.exec();
}

void CMainFrame::port_assignment() {
    // Declared before the dialog that works on it: locals are destroyed in reverse order, so the
    // assignment outlives the dialog.
    PortAssignment assignment(*session_);
    PortDialog dialog(assignment, this);
    dialog.exec();
}

void CMainFrame::open_ues_editor(UesForm form) {
    if (ues_editor_) {
        // The open editor keeps its own form.
        ues_editor_->frame()->showNormal();
        ues_editor_->frame()->raise();
        ues_editor_->frame()->activateWindow();
        return;
    }
    std::optional<UesEditorData> data = edit_file_ues(*session_, form);
    if (!data) return;
    ues_editor_ = new ueswin(std::move(*data), *session_, this);
}

void CMainFrame::open_board_ues(UesForm form) {
    if (board_ues_) {
        board_ues_->frame()->showNormal();
        board_ues_->frame()->raise();
        board_ues_->frame()->activateWindow();
        return;
    }
    std::optional<std::vector<ChipUesRow>> rows = display_board_ues(*session_, form);
    if (!rows) return;
    board_ues_ = new chipues(std::move(*rows), form, this);
}

void CMainFrame::show_help(bool using_help) {
    // Made on first use and then reused. This is a plain pointer, not a QPointer, so the help
    // window must not delete itself when closed.
    if (!help_) help_ = new HelpWindow(this);
    help_->show_topic(using_help ? HelpWindow::Topic::using_help : HelpWindow::Topic::contents);
}

}  // namespace torvex::shell::gui
