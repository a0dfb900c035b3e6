// quor's command line: the viewer (in a window, or headless from a key script) and the VCD converters.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvex::quor {

inline constexpr std::string_view kUsage =
    "usage: quor [--headless] [--keys SCRIPT|@FILE] [--screenshot FILE.png] [--port none|ppdev]\n"
    "            [--from TIME] [--samples N] [FILE[.LA]|CAPTURE.vcd]\n"
    "       quor --export-vcd IN[.LA] OUT.vcd [--period TIME] [--yes]\n"
    "       quor --import-vcd IN.vcd OUT[.LA] [--from TIME] [--samples N] [--yes]\n"
    "       quor --help | --version\n";

struct CommandLine {
    enum class Mode { view, export_vcd, import_vcd, help, version };
    Mode mode = Mode::view;
    bool headless = false;                  // --headless: no window
    std::optional<std::string> key_script;  // --keys: a script, or @FILE naming one, as given
    std::string screenshot;                 // --screenshot: PNG of the screen as the script left it
    std::string port_backend;               // --port, else (when that is empty) QUOR_PORT's, else none
    std::string data_file;                  // the file the viewer loads at start
    std::string convert_from, convert_to;   // the two names after --export-vcd or --import-vcd
    std::optional<std::string> from;        // --from TIME: where the imported window starts ("250us", 1200)
    int samples = 32768;                    // --samples N: how many samples it holds (1..32768)
    std::optional<std::int64_t> period_fs;  // --period TIME: the sample period the export writes
    bool yes = false;                       // --yes: a conversion replaces an existing OUT without asking
};

// The arguments after the program name; `port_setting` is QUOR_PORT's value when it is set. An option's
// value is the next argument whatever it looks like. --help, --version and the two conversions end the parse: what
// follows them is not read (but --from, --samples and --period, which may stand before or after the names). The error says what is wrong (a usage error).
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> arguments,
                                                           std::optional<std::string_view> port_setting);

}  // namespace torvex::quor
