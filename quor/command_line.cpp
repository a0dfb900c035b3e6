// Parsing quor's command line.
#include "quor/command_line.h"

namespace torvex::quor {

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> arguments,
                                                           std::optional<std::string_view> port_setting) {
    CommandLine line;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string_view a = arguments[k];
        const auto value = [&]() -> std::optional<std::string> {
            if (k + 1 >= arguments.size()) return std::nullopt;
            return std::string(arguments[++k]);
        };
        if (a == "--headless") {
            line.headless = true;
        } else if (a == "--keys") {
            line.key_script = value();
            if (!line.key_script) return std::unexpected("--keys needs a script");
        } else if (a == "--screenshot") {
            const auto v = value();
            if (!v) return std::unexpected("--screenshot needs a file name");
            line.screenshot = *v;
        } else if (a == "--port") {
            const auto v = value();
            if (!v) return std::unexpected("--port needs none or ppdev");
            line.port_backend = *v;
        } else if (a == "--export-vcd" || a == "--import-vcd") {
            const auto from = value();
            const auto to = value();
            if (!from || !to) return std::unexpected(std::string(a) + " needs two file names");
            line.mode = a == "--export-vcd" ? CommandLine::Mode::export_vcd : CommandLine::Mode::import_vcd;
            line.convert_from = *from;
            line.convert_to = *to;
            return line;
        } else if (a == "--help" || a == "-h" || a == "--version") {
            line.mode = a == "--version" ? CommandLine::Mode::version : CommandLine::Mode::help;
            return line;
        } else if (!a.empty() && a[0] == '-') {
            return std::unexpected("unknown option " + std::string(a));
        } else if (line.data_file.empty()) {
            line.data_file = a;
        } else {
            return std::unexpected("more than one data file");
        }
    }
    if (line.port_backend.empty() && port_setting) line.port_backend = *port_setting;
    return line;
}

}  // namespace torvex::quor
