// torvex-cli scan-board [-o SETUP.dld]: Scan Board; with -o the setup it builds is saved there (an
// existing file only when the overwrite question is answered Yes, as the save dialog would ask).
#include <ostream>

#include "cli/console_ui.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"

namespace torvex::cli {

int run_scan_board(CliContext& context, std::span<const std::string> args) {
    std::optional<std::string> output;
    if (args.size() == 2 && args[0] == "-o" && !args[1].empty()) {
        output = args[1];
    } else if (!args.empty()) {
        context.err << "usage: torvex-cli scan-board [-o SETUP.dld]\n";
        return kExitUsage;
    }
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return status;
    shell::ShellSession& session = shell->session();
    bool ok = shell::scan_board(session);
    if (ok && session.setup().exists) {
        print_row_table(context.out, session.setup());
        if (output && shell::file_exists(*output) &&
            session.ui().message_box(*output + " already exists.\r\nDo you want to replace it?", "Save As  .DLD  File",
                                     shell::BoxIcon::warning, shell::BoxButtons::yes_no) != shell::BoxAnswer::yes) {
            context.out << "setup not saved: " << *output << " is left as it was\n";
            ok = false;
        } else if (output) {
            session.setup().file_name = *output;
            session.setup().has_file_name = true;
            ok = shell::save_setup_to(session, *output) == shell::SaveOutcome::saved;
            if (ok) context.out << "setup saved to " << *output << "\n";
        }
    }
    return shell->finish(ok ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli
