// The help texts of torvex-cli.
#include "cli/command_help.h"

#include <ostream>
#include <vector>

#include "catalog/nearest_names.h"
#include "port/quoted_text.h"

namespace torvex::cli {

// Compares the whole name, case included, against each table entry in turn. The pointer leads into
// the static command table, so it stays valid and must not be freed. "help" has no table entry and
// gives nullptr here, so a caller has to handle that word itself.
const CliCommand* find_command(std::string_view name) {
    for (const auto& command : command_table())
        if (command.name == name) return &command;
    return nullptr;
}

// The option and exit status texts are fixed and have to be edited by hand when an option or
// status changes; the command list between them is built from command_table(), so a new table
// entry shows up without a change here.
void print_usage(std::ostream& out) {
    out << "usage: torvex-cli [GLOBAL OPTIONS] COMMAND [ARGS]\n"
           "       torvex-cli help COMMAND | COMMAND --help\n"
           "\n"
           "global options (before or after the command; \"--\" ends them):\n"
           "  --port SPEC   sim:BOARDFILE | ppdev[:DEVICE] | direct\n"
           "                (else TORVEX_PORT, else the simulated demo board)\n"
           "  --trace FILE  write the engine's diagnostic trace to FILE\n"
           "  --yes, --no   answer every question with yes / no\n"
           "  --json        one JSON document on standard output (docs/json-output.md)\n"
           "  -q, --quiet   only the results table and errors\n"
           "  -v, --verbose  the engine's trace on standard error (as --trace -)\n"
           "  --progress    the progress line also without a terminal: a line every few seconds\n"
           "  --no-wait     refuse a board file another program is using, instead of waiting for it\n"
           "  --help        this text (after a command: that command's usage)\n"
           "  --version     the program's version\n"
           "\n"
           "commands:\n";
    for (const auto& command : command_table()) {
        out << "  " << command.name;
        // The space belongs to the usage, so a command without arguments, such as "ports", gets no
        // trailing blank.
        if (!command.usage.empty()) out << " " << command.usage;
        out << "\n      " << command.summary << "\n";
    }
    out << "\n"
           "exit status:\n"
           "  0    the outcome is successful: the devices hold or match what was asked\n"
           "  1    the work ran and failed (engine result, verify, file error)\n"
           "  2    bad options or arguments; nothing was done\n"
           "  130  interrupted (SIGINT or SIGTERM): stopped between two rows, the board released\n";
}

// The table's example is printed only here; the full usage leaves it out to stay at two lines per
// command.
void print_command_help(std::ostream& out, const CliCommand& command) {
    out << "usage: torvex-cli " << command.name;
    if (!command.usage.empty()) out << " " << command.usage;
    out << "\n  " << command.summary << "\n"
        << "\nexample:\n  " << command.example << "\n"
        << "\nglobal options and exit statuses: torvex-cli --help\n";
}

std::string unknown_command_line(std::string_view name) {
    std::vector<std::string_view> names;
    for (const auto& command : command_table()) names.push_back(command.name);
    // "help" is a valid word on the command line but not a table entry; without this line a slip
    // such as "hlep" could not be led back to it.
    names.push_back("help");
    return "unknown command " + quoted_text(name) + did_you_mean(name, names);
}

}  // namespace torvex::cli
