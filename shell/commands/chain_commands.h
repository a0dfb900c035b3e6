// The commands that act on the whole chain: Scan Board, Check Configuration Setup and Run Operation,
// and the per-row check they share.
#pragma once

#include <string>

#include "shell/commands/shell_session.h"

namespace torvex::shell {

// Each returns whether its outcome was successful.
bool scan_board(ShellSession& session);
bool check_configuration_setup(ShellSession& session);
bool run_operation(ShellSession& session);

// The checks of row k before its operation (the caller has made k the engine's current position and
// scanned the chain): 1 passed, 0 failed; one line per finding.
int check_row(ShellSession& session, int row);

// "Number of board devices (N) does not match ... (M)." for the last scan against the setup.
void show_count_mismatch(ShellSession& session);

// Whether a file (or anything else) of that name exists, as Read & Save asks before it writes.
bool file_exists(const std::string& name);

// DeviceList index of the board device at chain position k of the last scan, -1 when the list has none.
int board_device_index(ShellSession& session, int position);
// Name printed for it: the list name, or the device table's model name.
std::string board_device_name(ShellSession& session, int position);

}  // namespace torvex::shell
