// torvex-cli check SETUP.dld: Check Configuration Setup on the setup the file holds, then its rows.
#include <ostream>

#include "cli/console_ui.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"

namespace torvex::cli {

int run_check(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 1) {
        context.err << "usage: torvex-cli check SETUP.dld\n";
        return kExitUsage;
    }
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return status;
    if (!shell->open_setup(args[0])) return shell->finish(kExitFailed);
    const bool ok = shell::check_configuration_setup(shell->session());
    print_row_table(context.out, shell->session().setup());
    return shell->finish(ok ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli
