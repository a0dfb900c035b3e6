// Dispatch of torvex-cli: the command line parsed, help, --version, the command's form run.
#include "cli/cli_app.h"

#include <ostream>

#include "cli/command_help.h"
#include "cli/option_parser.h"
#include "cli/stop_signals.h"
#include "engine/stop_request.h"
#include "files/read_file.h"

#ifndef TORVEX_VERSION
#define TORVEX_VERSION "0.0.0"
#endif

namespace torvex::cli {

int run_cli(std::span<const std::string> args, CliContext& context) {
    auto line = parse_command_line(args);
    if (!line) {
        context.err << "torvex-cli: " << line.error().text << "\nsee '" << line.error().help << "'\n";
        return kExitUsage;
    }
    context.options = line->options;
    if (line->help) {
        if (line->help_on)
            print_command_help(context.out, *line->help_on);
        else
            print_usage(context.out);
        return kExitOk;
    }
    if (line->version) {
        context.out << "torvex-cli " << TORVEX_VERSION << "\n";
        return kExitOk;
    }
    const CommandArgs& command = line->args;
    if (line->options.json && !has_json_output(command.command().name, command.form().name)) {
        // "jedec new has no --json output" where other forms of the command have one.
        const bool some_form = has_json_output(command.command().name, {});
        context.err << "torvex-cli: " << (some_form ? command.title() : std::string(command.command().name))
                    << " has no --json output\nsee 'torvex-cli --help'\n";
        return kExitUsage;
    }
    clear_stop_request();
    // A setup given as a FIFO, `<(...)` or /dev/stdin is read whole once, whichever parts read it.
    const int status = [&] {
        const files::InputsReadOnce inputs;
        return command.form().run(context, command);
    }();
    // A stop asked for once the work was over (saving, printing the table) stopped nothing: the outcome
    // stands as the log tells it.
    if (!stop_requested() || status == kExitOk) return status;
    context.err << "torvex-cli: interrupted: the work stopped at the next row, statement or wait, the board was"
                << " released and every file finished\n";
    return kExitInterrupted;
}

}  // namespace torvex::cli
