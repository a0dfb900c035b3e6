// Check Configuration Setup: the setup against the board, every row checked, nothing programmed.
#include <optional>
#include <string>

#include "shell/commands/chain_commands.h"

namespace torvex::shell {

namespace {

// The log's last line after a stop asked for by a signal (SIGINT, SIGTERM) before row `row` was checked.
std::string interruption_text(const ShellSession& session, int row) {
    return "\r\nCheck configuration setup: interrupted at row " + std::to_string(row) + " of " +
           std::to_string(session.setup().row_count()) + "; the board is released.\r\n";
}

// The rows' checks: whether every row passed, or nullopt when the chain itself failed (no cable, no port,
// a failed scan, a length that does not match the setup). `interrupted_row` is the row a signal stopped
// the check at (0: none).
std::optional<bool> check_rows(ShellSession& session, int& interrupted_row) {
    Engine& engine = session.engine();
    ConfigurationSetup& setup = session.setup();
    if (!session.port_selected()) engine.find_cable_port();
    if (!engine.any_port_has_cable()) {
        session.show_result(result::kNoCable, 0);
        return std::nullopt;
    }
    if (!session.port_selected()) engine.find_cable_port();
    if (!session.port_selected()) return std::nullopt;
    if (const EngineResult r = engine.get_daisychain_elements(); r != result::kOk) {
        session.show_result(r, 0);
        return std::nullopt;
    }
    const int chain_length = engine.context().chain_length;
    if (chain_length != setup.row_count()) {
        show_count_mismatch(session);
        return std::nullopt;
    }
    bool all_passed = true;
    for (int k = 1; k <= setup.row_count(); ++k) {
        session.ui().progress("row", k - 1, setup.row_count());
        if (session.stop_requested()) {
            if (torvex::stop_requested())
                interrupted_row = k;
            else
                session.show_message(kStoppedByUserText);
            all_passed = false;
            break;
        }
        engine.context().current_position = static_cast<std::int16_t>(k);
        const ConfigRow& row = *setup.row_at(k);
        bool passed = false;
        if (session.devices().valid_index(row.device)) {
            session.show_message("\r\nIndex: " + std::to_string(k) +
                                 ",\tDevice: " + session.devices().name(row.device) + "\r\n");
            passed = check_row(session, k) == 1;
        } else {
            session.show_message("\r\nIndex: " + std::to_string(k) + ",\tDevice is not selected.\r\n");
        }
        if (!session.suppress_status) session.set_row_status(k, passed ? 0 : 1, OperationCode::program_and_verify);
        all_passed = all_passed && passed;
    }
    session.ui().progress("row", setup.row_count(), setup.row_count());
    return all_passed;
}

}  // namespace

bool check_configuration_setup(ShellSession& session) {
    session.check_passed = false;
    session.clear_stop();
    const WaitCursor wait(session.ui());
    session.ui().bring_messages_to_top();
    session.ui().bring_grid_to_top();
    session.show_message("\r\nCheck configuration setup: start.\r\n");
    session.open_log();
    session.clear_all_statuses();
    int interrupted_row = 0;
    const std::optional<bool> rows_passed = check_rows(session, interrupted_row);
    if (!rows_passed && !session.suppress_status) session.fail_all_rows();
    const bool passed = rows_passed.value_or(false);
    session.check_passed = passed;
    session.show_message(passed ? "\r\nCheck configuration setup: successful.\r\n"
                                : "\r\nCheck configuration setup: unsuccessful.\r\n");
    session.show_message("\r\n\r\n");
    session.engine_call(0, EngineOp::release);
    if (interrupted_row != 0) session.show_message(interruption_text(session, interrupted_row));
    session.close_log();
    return passed;
}

}  // namespace torvex::shell
