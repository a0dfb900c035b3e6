// Global option parsing: --help, --version, --port SPEC, --trace FILE, --yes, --no (also --opt=VALUE).
#include "cli/global_options.h"

#include <string_view>

#include "connect/port_choice.h"
#include "port/quoted_text.h"

namespace torvex::cli {

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args) {
    CommandLine line;
    std::size_t i = 0;
    // The value of an option given as "--opt VALUE" or "--opt=VALUE".
    auto value_of = [&](std::string_view name, std::string_view arg) -> std::expected<std::string, std::string> {
        if (arg.size() > name.size() && arg[name.size()] == '=') return std::string(arg.substr(name.size() + 1));
        if (i + 1 >= args.size()) return std::unexpected("option " + std::string(name) + " needs a value");
        return args[++i];
    };
    auto is_option = [](std::string_view arg, std::string_view name) {
        return arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
    };
    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("-") || arg == "-") break;
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg == "--yes" || arg == "--no") {
            const bool yes = arg == "--yes";
            if (line.options.answer && *line.options.answer != yes)
                return std::unexpected("--yes and --no exclude each other");
            line.options.answer = yes;
        } else if (is_option(arg, "--port")) {
            auto value = value_of("--port", arg);
            if (!value) return std::unexpected(value.error());
            if (auto choice = connect::parse_port_spec(*value); !choice) return std::unexpected(choice.error());
            line.options.port = *value;
        } else if (is_option(arg, "--trace")) {
            auto value = value_of("--trace", arg);
            if (!value) return std::unexpected(value.error());
            if (value->empty()) return std::unexpected(std::string("option --trace needs a file name"));
            line.options.trace_file = *value;
        } else {
            return std::unexpected("unknown option " + quoted_text(arg));
        }
    }
    if (i < args.size()) {
        line.command = args[i];
        line.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    } else if (!line.help && !line.version) {
        return std::unexpected(std::string("no command given"));
    }
    return line;
}

}  // namespace torvex::cli
