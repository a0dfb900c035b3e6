// The two ATE menu commands up to their dialogs: what Generate ATE Vectors does to the grid before its
// options dialog opens, and that dialog's Browse. The dialogs' OK is run_ate_generation and
// run_simulation_ok.
#pragma once

#include <optional>
#include <string>

#include "shell/commands/shell_session.h"

namespace torvex::shell {

// Generate ATE Vectors before its dialog: the messages window to the top; an open, modified setup's save
// question (Cancel, a cancelled Save As or a save that failed: false, the grid stays as it is); then the
// grid is closed and the stream-must-be-rebuilt flag cleared. True: the options dialog opens.
bool prepare_ate_generation(ShellSession& session);

// The options dialog's Browse: the stream file chosen in "Open  .ISP  File", or nullopt when cancelled.
std::optional<std::string> browse_ate_source(UserInterface& ui);

}  // namespace torvex::shell
