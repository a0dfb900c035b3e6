// Global option parsing: --help, --version, --port SPEC, --trace FILE, --yes, --no, --no-wait, --json, -q / --quiet,
// -v / --verbose, --progress (also --opt=VALUE), before the command or among its arguments ("--" ends them:
// what follows goes to the command as given).
#include "cli/global_options.h"

#include <string_view>

#include "connect/port_choice.h"
#include "port/quoted_text.h"

namespace torvex::cli {

namespace {

bool is_option(std::string_view arg, std::string_view name) {
    return arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

// What one argument at args[i] does to the command line: Consumed (i moved past a value it took), NotGlobal
// (the argument is not a global option), or an error line.
enum class Parsed { consumed, not_global };

std::expected<Parsed, std::string> parse_global_option(std::span<const std::string> args, std::size_t& i,
                                                       CommandLine& line) {
    const std::string_view arg = args[i];
    // The value of an option given as "--opt VALUE" or "--opt=VALUE".
    auto value_of = [&](std::string_view name) -> std::expected<std::string, std::string> {
        if (arg.size() > name.size() && arg[name.size()] == '=') return std::string(arg.substr(name.size() + 1));
        if (i + 1 >= args.size()) return std::unexpected("option " + std::string(name) + " needs a value");
        return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
        line.help = true;
    } else if (arg == "--version") {
        line.version = true;
    } else if (arg == "--no-wait") {
        line.options.wait_for_board = false;
    } else if (arg == "--yes" || arg == "--no") {
        const bool yes = arg == "--yes";
        if (line.options.answer && *line.options.answer != yes)
            return std::unexpected(std::string("--yes and --no exclude each other"));
        line.options.answer = yes;
    } else if (arg == "--json") {
        line.options.json = true;
    } else if (arg == "--progress") {
        line.options.progress = true;
    } else if (arg == "-q" || arg == "--quiet" || arg == "-v" || arg == "--verbose") {
        const Verbosity asked = arg == "-q" || arg == "--quiet" ? Verbosity::quiet : Verbosity::verbose;
        if (line.options.verbosity != Verbosity::normal && line.options.verbosity != asked)
            return std::unexpected(std::string("--quiet and --verbose exclude each other"));
        line.options.verbosity = asked;
    } else if (is_option(arg, "--port")) {
        auto value = value_of("--port");
        if (!value) return std::unexpected(value.error());
        if (auto choice = connect::parse_port_spec(*value); !choice) return std::unexpected(choice.error());
        line.options.port = *value;
    } else if (is_option(arg, "--trace")) {
        auto value = value_of("--trace");
        if (!value) return std::unexpected(value.error());
        if (value->empty()) return std::unexpected(std::string("option --trace needs a file name"));
        line.options.trace_file = *value;
    } else {
        return Parsed::not_global;
    }
    return Parsed::consumed;
}

}  // namespace

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args) {
    CommandLine line;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("-") || arg == "-") break;
        auto parsed = parse_global_option(args, i, line);
        if (!parsed) return std::unexpected(parsed.error());
        if (*parsed == Parsed::not_global) return std::unexpected("unknown option " + quoted_text(arg));
    }
    if (i < args.size()) {
        line.command = args[i];
        for (++i; i < args.size(); ++i) {
            if (args[i] == "--") {
                line.args.insert(line.args.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
                break;
            }
            auto parsed = parse_global_option(args, i, line);
            if (!parsed) return std::unexpected(parsed.error());
            if (*parsed == Parsed::not_global) line.args.push_back(args[i]);
        }
    } else if (!line.help && !line.version) {
        return std::unexpected(std::string("no command given"));
    }
    // --verbose is the engine's trace on standard error, as "--trace -" gives it.
    if (line.options.verbosity == Verbosity::verbose) {
        if (line.options.trace_file && *line.options.trace_file != "-")
            return std::unexpected(std::string("--verbose traces to standard error; --trace FILE excludes it"));
        line.options.trace_file = "-";
    }
    return line;
}

}  // namespace torvex::cli
