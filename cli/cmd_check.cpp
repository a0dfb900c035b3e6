// torvex-cli check SETUP.dld: Check Configuration Setup on the setup the file holds, then its rows.
#include "cli/console_ui.h"
#include "shell/commands/chain_commands.h"

namespace torvex::cli {

int run_check(CliContext& context, const CommandArgs& args) {
    return run_on_setup_file(context, args.operand(0), "check", shell::check_configuration_setup);
}

}  // namespace torvex::cli
