// Scan Board: the chain read from the board becomes a new setup, one Program & Verify row per device.
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"

namespace torvex::shell {

namespace {

// Steps after the save question; false when the scan found no usable chain.
bool scan_into_setup(ShellSession& session) {
    Engine& engine = session.engine();
    // The search is made when no port is selected; if it finds none, the scan fails with the
    // present setup untouched.
    if (!session.port_selected()) engine.find_cable_port();
    if (!session.port_selected()) return false;
    if (const EngineResult r = engine.get_daisychain_elements(); r != result::kOk) {
        session.show_result(r, 0);
        return false;
    }
    const int chain_length = engine.context().chain_length;
    // The chain can be read without error and still be empty. Returning here, before close_grid,
    // keeps the setup that is open.
    if (chain_length == 0) {
        session.show_message("\tZero devices detected.\r\n");
        return false;
    }
    session.close_grid();
    ConfigurationSetup& setup = session.setup();
    setup.reset_default_device_table(0);
    // Entries start at 1, like chain positions, and the second bound keeps a longer chain from
    // writing past row kMaxSetupRows. The table is filled before build so that the scanned devices
    // are in it when the rows are made.
    for (int k = 1; k <= chain_length && k <= kMaxSetupRows; ++k)
        setup.default_device_table()[static_cast<std::size_t>(k)] =
            static_cast<std::int16_t>(board_device_index(session, k));
    setup.build(chain_length);
    setup.file_name.clear();
    setup.has_file_name = false;
    // Unlike a setup from New, a scanned one counts as modified, so the save question comes up
    // before it is replaced.
    setup.modified = true;
    session.open_grid("Scan Board Configuration Setup");
    return true;
}

}  // namespace

bool scan_board(ShellSession& session) {
    session.set_grid_mode(GridMode::normal);
    session.stream_stale = true;
    const WaitCursor wait(session.ui());
    session.ui().bring_messages_to_top();
    session.show_message("\r\nScan Board: start.\r\n");
    Engine& engine = session.engine();
    if (!session.port_selected()) engine.find_cable_port();
    if (!engine.any_port_has_cable()) session.show_result(result::kNoCable, 0);
    bool successful = true;
    if (save_prompt(session)) successful = scan_into_setup(session);
    session.show_message(successful ? "Scan Board: successful.\r\n" : "Scan Board: unsuccessful.\r\n");
    // The board is released whether the scan succeeded, failed or was given up at the save
    // question.
    session.engine_call(0, EngineOp::release);
    return successful;
}

}  // namespace torvex::shell
