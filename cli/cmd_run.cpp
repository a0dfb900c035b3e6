// torvex-cli run SETUP.dld: Run Operation on the setup the file holds, then its rows.
#include <ostream>

#include "cli/console_ui.h"
#include "shell/commands/chain_commands.h"

namespace torvex::cli {

int run_run(CliContext& context, std::span<const std::string> args) {
    if (args.size() != 1) {
        context.err << "usage: torvex-cli run SETUP.dld\n";
        return kExitUsage;
    }
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return status;
    if (!shell->open_setup(args[0])) return shell->finish(kExitFailed);
    const bool ok = shell::run_operation(shell->session());
    print_row_table(context.out, shell->session().setup());
    if (shell->session().setup().modified)
        context.out << "note: a row's file name was changed; " << args[0] << " is left as it was\n";
    return shell->finish(ok ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli
