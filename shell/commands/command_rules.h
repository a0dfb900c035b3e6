// The main window's command numbers and when each command is enabled, from the session's state alone,
// so the menus, the toolbar and the tests read one rule.
#pragma once

#include <string_view>

#include "shell/commands/shell_session.h"

namespace torvex::shell {

enum class CommandId : int {
    file_new = 57600,
    file_open = 57601,
    file_save = 57603,
    file_save_as = 57604,
    app_exit = 57665,
    port_assignment = 32774,
    scan_board = 32770,
    check_setup = 32776,
    run_operation = 32775,
    stream_build = 32782,
    stream_verify = 32795,
    stream_run = 32783,
    stream_save = 32784,
    stream_load = 32785,
    edit_ues_hex = 32787,
    edit_ues_ascii = 32788,
    board_ues_hex = 32789,
    board_ues_ascii = 32790,
    generate_ate = 32780,
    simulate_ate = 32794,
    help_index = 57666,
    help_using = 57667,
    app_about = 57664,
    diagnose_chain = 32901,  // the chain doctor
};

bool command_enabled(const ShellSession& session, CommandId id);

}  // namespace torvex::shell
