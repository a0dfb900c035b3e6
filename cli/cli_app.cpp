// Dispatch of torvex-cli: options, help, --version, the command from the table.
#include "cli/cli_app.h"

#include <ostream>

#include "cli/command_help.h"
#include "cli/global_options.h"
#include "cli/stop_signals.h"
#include "engine/stop_request.h"
#include "files/read_file.h"

#ifndef TORVEX_VERSION
#define TORVEX_VERSION "0.0.0"
#endif

namespace torvex::cli {

namespace {

int usage_error(CliContext& context, const std::string& what) {
    context.err << "torvex-cli: " << what << "\n";
    print_usage(context.err);
    return kExitUsage;
}

// An unknown command gets one line, not the whole usage: the nearest names are what helps.
int unknown_command(CliContext& context, std::string_view name) {
    context.err << "torvex-cli: " << unknown_command_line(name) << " (torvex-cli --help lists them)\n";
    return kExitUsage;
}

// "help" alone, "help COMMAND", "--help" alone, "COMMAND --help".
int show_help(CliContext& context, const CommandLine& line) {
    std::string_view name = line.command;
    if (name == "help") {
        if (line.args.size() > 1) return usage_error(context, "help takes one command name");
        name = line.args.empty() ? std::string_view() : std::string_view(line.args.front());
    }
    if (name.empty()) {
        print_usage(context.out);
        return kExitOk;
    }
    const CliCommand* command = find_command(name);
    if (!command) return unknown_command(context, name);
    print_command_help(context.out, *command);
    return kExitOk;
}

}  // namespace

int run_cli(std::span<const std::string> args, CliContext& context) {
    auto line = parse_command_line(args);
    if (!line) return usage_error(context, line.error());
    context.options = line->options;
    if (line->help || line->command == "help") return show_help(context, *line);
    if (line->version) {
        context.out << "torvex-cli " << TORVEX_VERSION << "\n";
        return kExitOk;
    }
    const CliCommand* command = find_command(line->command);
    if (!command) return unknown_command(context, line->command);
    if (line->options.json && !has_json_output(command->name, line->args)) {
        // "jedec new has no --json output" where other forms of the command have one.
        const bool some_form = has_json_output(command->name, {});
        context.err << "torvex-cli: " << command->name
                    << (some_form && !line->args.empty() ? " " + line->args.front() : "") << " has no --json output\n";
        return kExitUsage;
    }
    clear_stop_request();
    // A setup given as a FIFO, `<(...)` or /dev/stdin is read whole once, whichever parts read it.
    const int status = [&] {
        const files::InputsReadOnce inputs;
        return command->run(context, line->args);
    }();
    // A stop asked for once the work was over (saving, printing the table) stopped nothing: the outcome
    // stands as the log tells it.
    if (!stop_requested() || status == kExitOk) return status;
    context.err << "torvex-cli: interrupted: the work stopped between two rows, the board was released"
                << " and every file finished\n";
    return kExitInterrupted;
}

}  // namespace torvex::cli
