// Diagnose: the chain doctor on the selected port (or the first with a cable), against the open setup's
// devices when a setup is open; the findings go to the messages window.
#pragma once

#include <string>
#include <vector>

#include "doctor/doctor.h"
#include "shell/commands/shell_session.h"

namespace torvex::shell {

// The setup's devices as device-table rows, position 1 first. Empty when no setup is open; `unknown`
// then names the first row whose device is none of the table (the chain is then taken as found).
std::vector<int> setup_device_rows(ShellSession& session, std::string& unknown);

// Runs the doctor (`deep`: the arrays at both read levels too) and shows its findings, or the one line of
// a healthy chain. Nothing is programmed; the board is released at the end.
doctor::Diagnosis diagnose_chain(ShellSession& session, bool deep);

}  // namespace torvex::shell
