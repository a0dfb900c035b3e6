// torvex-cli run SETUP.dld: Run Operation on the setup the file holds, then its rows.
#include "cli/console_ui.h"
#include "shell/commands/chain_commands.h"

namespace torvex::cli {

int run_run(CliContext& context, const CommandArgs& args) {
    return run_on_setup_file(context, args.operand(0), "run", shell::run_operation);
}

}  // namespace torvex::cli
