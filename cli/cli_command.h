// One torvex-cli command as data: its name, its forms (subcommands), each form's operands and options,
// and the routine that runs it. The parser (cli/option_parser.cpp), the help texts, the manual page's
// test and the bash completion's test all read this one description.
//
// To add a command: write cli/cmd_NAME.cpp with a routine `int run_x(CliContext&, const CommandArgs&)` per
// form, declare it in your header, and add one CliCommand to cli/command_table.cpp:
//     constexpr std::array kXForms{CommandForm{"show", "FILE", {}, run_x_show},
//                                  CommandForm{"new", "", kXNewOptions, run_x_new}};
//     CliCommand{"x", "one line for --help", "torvex-cli x show f", kXForms},
// A command without subcommands has one form named "". Operands are the synopsis of the words that are
// not options ("FILE", "[FILE]", "NAME...", "FILE.isp|SETUP.dld"); the parser counts them from it.
// To add an option: one OptionSpec in the form's options, e.g.
//     OptionSpec{.name = "--seed", .value = "N", .help = "the fuse map's seed", .kind = ValueKind::count},
// The routine reads it as args.value("--seed") / args.has("--security"). A new global option goes into
// global_option_specs() (cli/global_options.cpp) and GlobalOptions below. The man page
// (man/torvex-cli.1.scd) and the bash completion must name every option: their tests fail until they do.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    std::optional<std::string> port;           // --port SPEC, else TORVEX_PORT, else the demo board
    std::vector<std::string> ports;            // every --port given, in order (gang: one board each)
    std::optional<std::string> cable;          // --cable FILE|NAME: the FTDI adapter's pins
    std::optional<std::string> database;       // --db FILE: the production database
    bool no_record = false;                    // --no-record: the run is not recorded
    std::optional<std::string> operator_name;  // --operator NAME, else the login name
    std::optional<std::string> trace_file;     // --trace FILE
    std::optional<bool> answer;                // --yes (true) / --no (false): answers to questions
    bool json = false;                         // --json: one JSON document on standard output
    Verbosity verbosity = Verbosity::normal;   // -q / --quiet, -v / --verbose
    bool progress = false;                     // --progress: the progress line also where there is no terminal
    bool wait_for_board = true;                // --no-wait: a board file another program holds is refused
};

struct CliContext {
    GlobalOptions options;
    std::ostream& out;
    std::ostream& err;
    bool out_is_terminal = false;
    std::filesystem::path executable = {};             // where the demo board is looked for
    std::optional<std::string> port_environment = {};  // TORVEX_PORT as the program found it
};

// What the parser checks of an option's value before the command runs (and what completion offers).
enum class ValueKind {
    text,      // anything
    file,      // a file name
    count,     // a whole number from 0 (decimal, or 0x hexadecimal)
    position,  // a chain position, 1 to 60
    model,     // a model of the device table
    models,    // models of the device table, separated by commas
    choice,    // one of `choices`
};

struct OptionSpec {
    std::string_view name = {};   // "--pos", or "-o" for an option with only a short name
    std::string_view value = {};  // the value's name in the synopsis ("P", "FILE"); empty for a flag
    std::string_view help = {};   // one line for COMMAND --help
    ValueKind kind = ValueKind::text;
    bool required = false;
    char short_name = 0;                // 'q' for "-q, --quiet"
    std::string_view alternative = {};  // options sharing a name here exclude each other (one of them if required)
    std::span<const std::string_view> (*choices)() = nullptr;  // the names a `choice` takes
};

class CommandArgs;

// One subcommand ("jedec info"), or the command itself when `name` is empty.
struct CommandForm {
    std::string_view name;
    std::string_view operands;  // synopsis of the non-option words: "FILE", "[FILE]", "NAME...", "A|B"
    std::span<const OptionSpec> options;
    int (*run)(CliContext& context, const CommandArgs& args);
};

struct CliCommand {
    std::string_view name;     // e.g. "ports", "scan", "board"
    std::string_view summary;  // one line for --help
    std::string_view example;  // one command line that works on the demo board and its example files
    std::span<const CommandForm> forms;
};

// The words of one command line after the parser: the form, its operands in order, its options' values.
class CommandArgs {
public:
    CommandArgs() = default;
    CommandArgs(const CliCommand* command, const CommandForm* form) : command_(command), form_(form) {}

    const CliCommand& command() const { return *command_; }
    const CommandForm& form() const { return *form_; }
    // "jedec new", "scan": for messages.
    std::string title() const;

    const std::vector<std::string>& operands() const { return operands_; }
    const std::string& operand(std::size_t i) const { return operands_.at(i); }
    // Whether the option (its `name`, e.g. "--security" or "-o") was given.
    bool has(std::string_view name) const;
    // The value it was given last, or nullopt.
    std::optional<std::string> value(std::string_view name) const;
    // A position, count or other number the parser has already checked.
    std::optional<long long> number(std::string_view name) const;
    // Every option given, in order: its name and value ("" for a flag).
    const std::vector<std::pair<std::string_view, std::string>>& options() const { return options_; }

    void add_operand(std::string word) { operands_.push_back(std::move(word)); }
    void add_option(std::string_view name, std::string value) { options_.emplace_back(name, std::move(value)); }

private:
    const CliCommand* command_ = nullptr;
    const CommandForm* form_ = nullptr;
    std::vector<std::string> operands_;
    std::vector<std::pair<std::string_view, std::string>> options_;
};

// Every command, in the order --help lists them.
std::span<const CliCommand> command_table();

// True for the commands (and subcommands; "" asks whether any form has one) that write one JSON document
// with --json (docs/json-output.md).
bool has_json_output(std::string_view command, std::string_view form);

// A command's usage error after parsing: "torvex-cli: TITLE: WHAT" and "see 'torvex-cli NAME --help'"
// on standard error; returns kExitUsage.
int refuse_usage(CliContext& context, const CommandArgs& args, std::string_view what);

}  // namespace torvex::cli
