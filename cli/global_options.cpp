// The global options of torvex-cli as a table, and their effect on GlobalOptions.
#include "cli/global_options.h"

#include <array>

#include "connect/port_choice.h"

namespace torvex::cli {

namespace {

// Describes the global options in a table and stores each parsed one in GlobalOptions. The specs
// give names, value kinds and groups of alternatives; apply_global_option() then takes one option
// at a time, and finish_global_options() settles the rule that spans two of them once all are in.
// Errors come back as text. A new option needs both a table row and a branch in
// apply_global_option(), because a name without a branch is accepted and changes nothing.
constexpr std::array kGlobalOptions{
    OptionSpec{.name = "--port",
               .value = "SPEC",
               .help =
                   "sim:BOARDFILE | ppdev[:DEVICE] | direct | xvc:HOST:PORT | rbb:HOST:PORT |\n"
                   "ftdi[:VID:PID[:SERIAL]] | ftdi-sim:BOARDFILE (else TORVEX_PORT, else the simulated demo board)"},
    OptionSpec{.name = "--cable",
               .value = "FILE",
               .help = "the FTDI adapter's pins for --port ftdi: a cable file, or a shipped one's name\n"
                       "(ft232h, ft2232h-a, olimex-arm-usb-ocd-h, digilent-hs2; default ft232h)",
               .kind = ValueKind::file},
    OptionSpec{.name = "--trace",
               .value = "FILE",
               .help = "write the engine's diagnostic trace to FILE",
               .kind = ValueKind::file},
    OptionSpec{.name = "--yes", .help = "answer every question with yes", .alternative = "answer"},
    OptionSpec{.name = "--no", .help = "answer every question with no", .alternative = "answer"},
    OptionSpec{.name = "--json", .help = "one JSON document on standard output (docs/json-output.md)"},
    OptionSpec{
        .name = "--quiet", .help = "only the results table and errors", .short_name = 'q', .alternative = "verbosity"},
    OptionSpec{.name = "--verbose",
               .help = "the engine's trace on standard error (as --trace -)",
               .short_name = 'v',
               .alternative = "verbosity"},
    OptionSpec{.name = "--progress", .help = "the progress line also without a terminal: a line every few seconds"},
    OptionSpec{.name = "--no-wait", .help = "refuse a board file another program is using, instead of waiting for it"},
    OptionSpec{.name = "--db",
               .value = "FILE",
               .help = "the production database (else $XDG_DATA_HOME/torvex/production.sqlite)",
               .kind = ValueKind::file,
               .alternative = "records"},
    OptionSpec{
        .name = "--no-record", .help = "run without a record in the production database", .alternative = "records"},
    OptionSpec{.name = "--operator", .value = "NAME", .help = "the operator the records name (else the login name)"},
    OptionSpec{.name = "--help", .help = "this text (after a command: that command's usage)", .short_name = 'h'},
    OptionSpec{.name = "--version", .help = "the program's version"},
};

}  // namespace

std::span<const OptionSpec> global_option_specs() {
    // The table has static storage, so the span stays valid for the whole run.
    return kGlobalOptions;
}

// Expects the long name with its dashes, so a short form such as -q must be translated before the
// call. value matters only to the options that take one. On an error the options are left as they
// were.
std::expected<void, std::string> apply_global_option(GlobalOptions& options, std::string_view name,
                                                     const std::string& value) {
    if (name == "--no-wait") {
        options.wait_for_board = false;
    } else if (name == "--yes" || name == "--no") {
        // One comparison serves both names: --no is not equal to "--yes", so it stores false.
        options.answer = name == "--yes";  // both together: the parser refuses alternatives
    } else if (name == "--json") {
        options.json = true;
    } else if (name == "--progress") {
        options.progress = true;
    } else if (name == "--quiet" || name == "--verbose") {
        options.verbosity = name == "--quiet" ? Verbosity::quiet : Verbosity::verbose;
    } else if (name == "--port") {
        // Parsed only to refuse a bad spec early. The parsed choice is dropped and the text kept,
        // because FilePlan::board() resolves the port from the text again and
        // EngineSession::open() passes that text on.
        if (auto choice = connect::parse_port_spec(value); !choice) return std::unexpected(choice.error());
        options.port = value;
        // port holds the latest spec and ports holds them all in order: after "--port sim:a --port
        // direct", port is "direct" and ports has both.
        options.ports.push_back(value);
    } else if (name == "--cable") {
        // An empty value is refused because later code tests whether cable is set, and an empty
        // name would pass that test as a choice.
        if (value.empty()) return std::unexpected("option --cable needs a cable file or a shipped cable's name");
        options.cable = value;
    } else if (name == "--db") {
        if (value.empty()) return std::unexpected("option --db needs a file name");
        options.database = value;
    } else if (name == "--no-record") {
        options.no_record = true;
    } else if (name == "--operator") {
        if (value.empty()) return std::unexpected("option --operator needs a name");
        options.operator_name = value;
    } else if (name == "--trace") {
        // Only emptiness is refused; "-" passes as standard error, and FilePlan::writes() leaves
        // it out of the file checks.
        if (value.empty()) return std::unexpected("option --trace needs a file name");
        options.trace_file = value;
    }
    // --help and --version also end here, with the options unchanged.
    return {};
}

// Must run after the last option is applied, since --verbose and --trace may come in either order.
std::expected<void, std::string> finish_global_options(GlobalOptions& options) {
    // --verbose is the engine's trace on standard error, as "--trace -" gives it.
    if (options.verbosity == Verbosity::verbose) {
        // "--verbose --trace -" asks for the same thing twice and is accepted; "--verbose --trace
        // log.txt" names two destinations and is refused.
        if (options.trace_file && *options.trace_file != "-")
            return std::unexpected("--verbose traces to standard error; --trace FILE excludes it");
        // From here on trace_file alone carries the request: EngineSession::open() and
        // FilePlan::board() read it and do not look at verbosity.
        options.trace_file = "-";
    }
    return {};
}

}  // namespace torvex::cli
