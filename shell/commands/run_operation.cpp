// Run Operation: every row checked and, when it passes, its operation done on its device.
#include <filesystem>
#include <optional>
#include <string>

#include "shell/commands/chain_commands.h"

namespace torvex::shell {

namespace {

// Runs the setup's rows against the board, in order, and gathers the outcome in one RunState.
// run_operation opens the log, clears the old statuses and calls run_rows, which first makes sure
// of a cable, a port, a readable chain and a matching device count. Each row then passes check_row
// before run_row_operation does its work, and a failed row does not keep later rows from running.
// The closing messages are chosen from the RunState, so each step that fails must record it there.
struct RunState {
    // Starts true and is only ever set to false, so one failed row makes the whole run
    // unsuccessful whatever follows it.
    bool successful = true;
    int last_result = 1;                          // an engine result, or the last row check's 1 / 0
    int interrupted_row = 0;                      // the row a SIGINT or SIGTERM stopped the run at (0: none)
    std::optional<ArrayProgress> interrupted_at;  // the array row its operation stopped after
};

// The log's last line after a stop asked for by a signal: which row and, when an operation was walking
// an array, after which of its rows.
std::string interruption_text(const ShellSession& session, const RunState& state) {
    // With three rows and a stop noticed before row 2 starts, the text reads "interrupted at row 2
    // of 3, before its operation; the board is released."
    const int rows = session.setup().row_count();
    std::string text = "\r\nRun Operation: interrupted at row " + std::to_string(state.interrupted_row) + " of " +
                       std::to_string(rows);
    if (state.interrupted_at)
        text += " (" + std::string(state.interrupted_at->device) + " " +
                std::string(array_work_name(state.interrupted_at->work)) + ", after array row " +
                std::to_string(state.interrupted_at->done) + " of " + std::to_string(state.interrupted_at->total) + ")";
    else
        text += ", before its operation";
    return text + "; the board is released.\r\n";
}

// Read & Save on a file that exists: the overwrite question, then the "New File Name" dialog. False when
// the person declined the operation.
bool confirm_read_and_save_target(ShellSession& session, int k) {
    const std::string file = session.setup().file_path(*session.setup().row_at(k));
    // With no file in the way there is nothing to ask, and the row's own name is used.
    if (!file_exists(file)) return true;
    const BoxAnswer answer = session.ui().message_box(file + "\r\nThis file already exists\r\nOverwrite existing file?",
                                                      "Overwrite existing file", BoxIcon::warning, BoxButtons::yes_no);
    // No does not decline the operation: it leads to the dialog for another name, and cancelling
    // that dialog is what declines.
    if (answer == BoxAnswer::yes) return true;
    const FileDialogSpec spec{.title = "New File Name",
                              .filter = "JED (*.jed)|*.jed",
                              .confirm_overwrite = true,
                              .start_in_current_directory = true,
                              .max_length = kSaveDialogMaxPath};
    const std::optional<std::string> chosen = session.ui().save_file_dialog(spec);
    if (!chosen) return false;
    // The dialog's name is the person's, from the current folder; a row's relative name would be taken
    // beside the setup.
    session.setup().edit_file(k, std::filesystem::absolute(*chosen).string());
    session.ui().row_changed(k);
    return true;
}

// The operation of row k, whose check has passed.
void run_row_operation(ShellSession& session, int k, RunState& state) {
    const ConfigRow row = *session.setup().row_at(k);
    const std::string file = session.engine_file(k);
    const auto engine_op = [&](EngineOp op, const std::string& file) {
        const EngineResult r = session.engine_call(k, op, file);
        state.last_result = r;
        if (r == result::kInterrupted) {
            state.interrupted_row = k;
            state.interrupted_at = session.engine().interrupted_at();
        }
        session.show_result(r, k);
        return r;
    };
    switch (row.operation) {
        case OperationCode::program_and_verify:
        case OperationCode::verify: {
            const bool program = row.operation == OperationCode::program_and_verify;
            session.show_message(program ? "\tPerforming operation: Program & Verify.\r\n"
                                         : "\tPerforming operation: Verify.\r\n");
            const EngineResult r = engine_op(program ? EngineOp::program_and_verify : EngineOp::verify, file);
            session.set_row_status(k, r, row.operation);
            if (r != result::kOk) state.successful = false;
            break;
        }
        case OperationCode::checksum: {
            session.show_message("\tPerforming operation: Checksum.\r\n");
            const EngineResult r = engine_op(EngineOp::checksum, file);
            if (r == result::kOk)
                session.set_row_status(k, r, OperationCode::checksum);
            else
                session.set_row_status(k, r, OperationCode::program_and_verify);
            // A checksum that could not be read is a row not done: the run is not successful.
            if (r != result::kOk) state.successful = false;
            break;
        }
        case OperationCode::read_and_save: {
            session.show_message("\tPerforming operation: Read & Save.\r\n");
            if (!confirm_read_and_save_target(session, k)) {
                // Declined: the old file stays and nothing was read, so the row was not done.
                session.set_row_status(k, -1, OperationCode::read_and_save);
                session.show_message("\tNo operation performed.\r\n");
                state.successful = false;
                break;
            }
            const EngineResult r =
                engine_op(EngineOp::read_and_save, session.setup().file_path(*session.setup().row_at(k)));
            session.set_row_status(k, r, OperationCode::read_and_save);
            if (r != result::kOk) state.successful = false;
            break;
        }
        case OperationCode::erase: {
            session.show_message("\tPerforming operation: Erase.\r\n");
            const EngineResult r = engine_op(EngineOp::erase, file);
            session.set_row_status(k, r, OperationCode::erase);
            if (r != result::kOk) state.successful = false;
            break;
        }
        case OperationCode::no_operation:
            session.show_message("\tNo operation.\r\n");
            session.set_row_status(k, 0, OperationCode::no_operation);
            break;
    }
}

void run_rows(ShellSession& session, RunState& state) {
    Engine& engine = session.engine();
    ConfigurationSetup& setup = session.setup();
    if (!engine.any_port_has_cable()) {
        session.show_result(result::kNoCable, 0);
        session.fail_all_rows();
        state.successful = false;
        return;
    }
    // A port already selected is kept; the search runs when there is none. The second test catches
    // a search that found nothing.
    if (!session.port_selected()) engine.find_cable_port();
    if (!session.port_selected()) {
        session.fail_all_rows();
        state.successful = false;
        return;
    }
    if (const EngineResult r = engine.get_daisychain_elements(); r != result::kOk) {
        state.last_result = r;
        session.show_result(r, 0);
        session.fail_all_rows();
        state.successful = false;
        return;
    }
    // Rows and devices are paired by position, so a setup of 3 rows on a chain of 2 devices is
    // refused before any row is worked on.
    const int chain_length = engine.context().chain_length;
    if (chain_length != setup.row_count()) {
        // Zero keeps run_operation from showing an engine result for a failure that
        // show_count_mismatch has already explained.
        state.last_result = 0;
        show_count_mismatch(session);
        session.fail_all_rows();
        state.successful = false;
        return;
    }
    for (int k = 1; k <= setup.row_count(); ++k) {
        // Progress counts finished rows: when row 1 starts it reports 0, and the call after the
        // loop reports the full count.
        session.ui().progress("row", k - 1, setup.row_count());
        if (session.stop_requested()) {
            // The session's stop covers both kinds of request; the process-wide one tells a signal
            // from a stop by the person, and the two are reported differently.
            if (torvex::stop_requested()) {
                // A row recorded by an interrupted operation is kept; otherwise the run stopped
                // before row k began.
                if (state.interrupted_row == 0) state.interrupted_row = k;
            } else {
                session.show_message(kStoppedByUserText);
            }
            state.successful = false;
            break;
        }
        // The position is set before check_row and the operation, so both work with the device of
        // row k.
        engine.context().current_position = static_cast<std::int16_t>(k);
        session.show_message("\r\nIndex: " + std::to_string(k) +
                             ",\tDevice: " + std::string(setup.device_name_of(*setup.row_at(k))) + "\r\n");
        const int checked = check_row(session, k);
        state.last_result = checked;
        // A row that fails its check gets status -1 and its operation is skipped, but the loop
        // goes on to the next row.
        if (checked != 1) {
            session.set_row_status(k, -1, OperationCode::program_and_verify);
            state.successful = false;
            continue;
        }
        run_row_operation(session, k, state);
    }
    session.ui().progress("row", setup.row_count(), setup.row_count());
    // A stop leaves the loop by break and not by return, so the board is released after an
    // interrupted run too.
    session.engine_call(0, EngineOp::release);
}

}  // namespace

bool run_operation(ShellSession& session) {
    // A stop request left from an earlier run would otherwise end this one at its first row.
    session.clear_stop();
    const WaitCursor wait(session.ui());
    session.ui().bring_messages_to_top();
    session.ui().bring_grid_to_top();
    session.show_message("\r\nRun Operation: start.\r\n");
    session.open_log();
    session.clear_all_statuses();
    RunState state;
    run_rows(session, state);
    if (state.successful) {
        session.show_message("\r\nRun Operation: successful.\r\n");
        session.engine().release();
    } else {
        session.show_message("\r\nRun Operation: unsuccessful.\r\n");
        // Zero means that a row check or the device count failed last, so there is no engine
        // result to show.
        if (state.last_result != 0) session.show_result(static_cast<EngineResult>(state.last_result), 0);
    }
    session.show_message("\r\n\r\n");
    // This follows the summary and comes before close_log, which makes it the last text of the
    // log.
    if (state.interrupted_row != 0) session.show_message(interruption_text(session, state));
    session.close_log();
    return state.successful;
}

}  // namespace torvex::shell
