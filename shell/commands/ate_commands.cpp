// Generate ATE Vectors' preparation and its dialog's Browse.
#include "shell/commands/ate_commands.h"

#include "shell/commands/file_commands.h"
#include "shell/commands/stream_commands.h"

namespace torvex::shell {

bool prepare_ate_generation(ShellSession& session) {
    session.ui().bring_messages_to_top();
    if (!save_prompt(session)) return false;
    session.close_grid();  // the grid mode goes back to normal with it
    session.stream_stale = false;
    return true;
}

std::optional<std::string> browse_ate_source(UserInterface& ui) {
    return ui.open_file_dialog(kOpenIspFileDialog);
}

}  // namespace torvex::shell
