// One torvex-cli command: its name, its help text and the routine that runs it.
// Commands live one per file (cli/cmd_*.cpp) and are listed in cli/command_table.cpp.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvex::cli {

// Exit statuses of every command.
inline constexpr int kExitOk = 0;      // the command's outcome is successful
inline constexpr int kExitFailed = 1;  // the work ran and failed (engine result, verify, file error)
inline constexpr int kExitUsage = 2;   // bad options or arguments; nothing was done

// How much a command says on the console: --quiet, the default, --verbose.
enum class Verbosity { quiet, normal, verbose };

// What the global options (before or after the command) say; cli/output_mode.h turns the output options
// into the streams every command writes to.
struct GlobalOptions {
    std::optional<std::string> port;          // --port SPEC, else TORVEX_PORT, else the demo board
    std::optional<std::string> trace_file;    // --trace FILE
    std::optional<bool> answer;               // --yes (true) / --no (false): answers to questions
    bool json = false;                        // --json: one JSON document on standard output
    Verbosity verbosity = Verbosity::normal;  // -q / --quiet, -v / --verbose
    bool progress = false;                    // --progress: the progress line also where there is no terminal
    bool wait_for_board = true;               // --no-wait: a board file another program holds is refused
};

struct CliContext {
    GlobalOptions options;
    std::ostream& out;
    std::ostream& err;
    bool out_is_terminal = false;
    std::filesystem::path executable;             // where the demo board is looked for
    std::optional<std::string> port_environment;  // TORVEX_PORT as the program found it
};

struct CliCommand {
    std::string_view name;     // e.g. "ports", "scan", "board"
    std::string_view usage;    // argument synopsis, e.g. "new --chain M1,M2 [--jtag] -o FILE | show FILE"
    std::string_view summary;  // one line for --help
    std::string_view example;  // one command line that works on the demo board and its example files
    int (*run)(CliContext& context, std::span<const std::string> args);
};

// Every command, in the order --help lists them.
std::span<const CliCommand> command_table();

// True for the commands (and subcommands, the first of `args`) that write one JSON document with --json
// (docs/json-output.md).
bool has_json_output(std::string_view command, std::span<const std::string> args);

}  // namespace torvex::cli
