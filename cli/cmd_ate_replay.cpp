// torvex-cli ate replay BASE [--files N]: Simulate ATE Testing on a console. The files BASE0.tst,
// BASE1.tst, ... are played through the port in turn; the messages as the messages window shows them, the
// progress line on a terminal, the counts at the end. Exit 0 only when every file played without a mismatch.
#include <ostream>

#include "cli/ate_commands.h"
#include "cli/console_ui.h"
#include "shell/commands/ate_simulation.h"

namespace torvex::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: torvex-cli ate replay BASE [--files N]   (N from 0 to 5000, 1 if not given)\n";

int usage(CliContext& context, std::string_view problem) {
    context.err << "torvex-cli: ate replay: " << problem << "\n" << kUsage;
    return kExitUsage;
}

}  // namespace

int run_ate_replay(CliContext& context, std::span<const std::string> args) {
    shell::SimulationFields fields;
    fields.file_count = "1";
    if (args.size() == 3 && args[1] == "--files")
        fields.file_count = args[2];
    else if (args.size() != 1)
        return usage(context, "one base name, then --files N if more than one file");
    if (args[0].empty()) return usage(context, "the base name is empty");
    fields.base_name = args[0];
    // The count is refused before any port is opened, with the dialog's own text.
    if (!shell::simulation_file_count(fields.file_count)) return usage(context, shell::kSimulationCountRangeText);
    int status = kExitOk;
    auto shell = ConsoleShell::open(context, status);
    if (!shell) return status;
    shell->changes_devices();  // the vectors drive the devices' pins as a tester would: they may program
    shell::SimulationOptions options;
    shell::SimulationResult result = shell::run_simulation_ok(shell->session(), options, fields);
    // OK with no port assigned only assigns one; the person presses OK again.
    if (!result.started && shell->session().port_selected())
        result = shell::run_simulation_ok(shell->session(), options, fields);
    if (!result.started) {
        context.err << "torvex-cli: ate replay: the replay did not start (no port with the cable)\n";
        return shell->finish(kExitFailed);
    }
    context.out << "\nate replay: " << result.files_played << " file(s) played, " << result.files_failed << " failed, "
                << result.vectors << " vector(s) applied: " << (result.successful ? "successful" : "failed") << "\n";
    return shell->finish(result.successful ? kExitOk : kExitFailed);
}

}  // namespace torvex::cli
