// Dispatch of torvex-cli: options, --help, --version, the command from the table.
#include "cli/cli_app.h"

#include <ostream>

#include "cli/global_options.h"
#include "cli/output_clash.h"
#include "cli/stop_signals.h"
#include "engine/stop_request.h"
#include "port/quoted_text.h"

#ifndef TORVEX_VERSION
#define TORVEX_VERSION "0.0.0"
#endif

namespace torvex::cli {

namespace {

const CliCommand* find_command(std::string_view name) {
    for (const auto& command : command_table())
        if (command.name == name) return &command;
    return nullptr;
}

int usage_error(CliContext& context, const std::string& what) {
    context.err << "torvex-cli: " << what << "\n";
    print_usage(context.err);
    return kExitUsage;
}

}  // namespace

void print_usage(std::ostream& out) {
    out << "usage: torvex-cli [GLOBAL OPTIONS] COMMAND [ARGS]\n"
           "\n"
           "global options (before the command):\n"
           "  --port SPEC   sim:BOARDFILE | ppdev[:DEVICE] | direct\n"
           "                (else TORVEX_PORT, else the simulated demo board)\n"
           "  --trace FILE  write the engine's diagnostic trace to FILE\n"
           "  --yes, --no   answer every question with yes / no\n"
           "  --help        this text\n"
           "  --version     the program's version\n"
           "\n"
           "commands:\n";
    for (const auto& command : command_table()) {
        out << "  " << command.name;
        if (!command.usage.empty()) out << " " << command.usage;
        out << "\n      " << command.summary << "\n";
    }
}

int run_cli(std::span<const std::string> args, CliContext& context) {
    auto line = parse_command_line(args);
    if (!line) return usage_error(context, line.error());
    context.options = line->options;
    if (line->help) {
        print_usage(context.out);
        return kExitOk;
    }
    if (line->version) {
        context.out << "torvex-cli " << TORVEX_VERSION << "\n";
        return kExitOk;
    }
    const CliCommand* command = find_command(line->command);
    if (!command) return usage_error(context, "unknown command " + quoted_text(line->command));
    if (const auto clash = output_clash(*line, context)) {
        context.err << "torvex-cli: " << *clash << "\n";
        return kExitUsage;
    }
    clear_stop_request();
    const int status = command->run(context, line->args);
    if (!stop_requested()) return status;
    context.err << "torvex-cli: interrupted: the work stopped between two rows, the board was released"
                << " and every file finished\n";
    return kExitInterrupted;
}

}  // namespace torvex::cli
