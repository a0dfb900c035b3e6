// torvex-cli scan-board [-o SETUP.dld]: Scan Board; with -o the setup it builds is saved there (an
// existing file only when the overwrite question, asked before the scan, is answered Yes).
#include <ostream>

#include "cli/console_ui.h"
#include "cli/file_plan.h"
#include "cli/output_file.h"
#include "shell/commands/chain_commands.h"
#include "shell/commands/file_commands.h"
#include "shell/model/dld_file.h"

namespace torvex::cli {

int run_scan_board(CliContext& context, const CommandArgs& args) {
    const std::optional<std::string> output = args.value("-o");
    FilePlan plan;
    plan.board(context).device_list();
    if (output) plan.output("the output", *output, "Save As  .DLD  File");
    if (const auto stop = check_file_plan(context, plan)) return *stop;
    // With "-o -" standard output holds the setup alone: everything the command says goes to standard error.
    const bool to_standard_output = output && is_standard_output(*output);
    CliContext said = speaking_context(context, output);
    int status = kExitOk;
    auto shell = ConsoleShell::open(said, status);
    if (!shell) return status;
    shell::ShellSession& session = shell->session();
    bool ok = shell::scan_board(session);
    if (ok && session.setup().exists) {
        print_row_table(said.out, session.setup());
        if (to_standard_output) {
            ok = write_output(context, *output, [&](std::ostream& o) {
                     return !!(o << shell::dld_text(session.setup()));
                 }).has_value();
        } else if (output) {
            session.setup().file_name = *output;
            session.setup().has_file_name = true;
            ok = shell::save_setup_to(session, *output) == shell::SaveOutcome::saved;
            if (ok) said.out << "setup saved to " << *output << "\n";
        }
    }
    return shell->finish(ok ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli
