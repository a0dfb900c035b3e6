// quor's command line: the viewer (in a window, or headless from a key script) and the VCD converters.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/key_script.h"
#include "quor/app/run.h"
#include "quor/command_line.h"
#include "quor/model/vcd.h"

namespace {

constexpr int kUsageError = 2;

// Returns the exit status as well as printing, so main can report a bad command line or key script
// in a single return statement.
int usage_error(const std::string& what) {
    std::cerr << "quor: " << what << "\n" << torvex::quor::kUsage;
    return kUsageError;
}

// Shared by the VCD import and the viewer, so both read the start time and sample count the same
// way. Without a start time, window.from keeps its default.
torvex::quor::VcdWindow import_window(const torvex::quor::CommandLine& line) {
    torvex::quor::VcdWindow window;
    if (line.from) window.from = torvex::quor::parse_vcd_time(*line.from);
    window.samples = line.samples;
    return window;
}

// The question about a file a conversion would replace is asked only where a person can answer.
torvex::quor::Replacing replacing(const torvex::quor::CommandLine& line) {
    // When standard input is a pipe or a file, terminal is null, which marks that there is nobody
    // to ask.
    return {.yes = line.yes, .terminal = isatty(STDIN_FILENO) != 0 ? &std::cin : nullptr};
}

}  // namespace

int main(int argc, char** argv) {
    using torvex::quor::CommandLine;
    // The program name is skipped, and argc may be 0, in which case the list is empty. The views
    // point into argv, which lasts as long as the program.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // getenv gives null for an unset variable; that becomes nullopt, so the parser can tell it
    // from one set to an empty string.
    const char* port_setting = std::getenv("QUOR_PORT");
    const auto line = torvex::quor::parse_command_line(
        arguments, port_setting ? std::optional<std::string_view>(port_setting) : std::nullopt);
    if (!line) return usage_error(line.error());
    switch (line->mode) {
        case CommandLine::Mode::help: std::cout << torvex::quor::kUsage; return 0;
        case CommandLine::Mode::version: std::cout << "quor " << TORVEX_VERSION << "\n"; return 0;
        case CommandLine::Mode::export_vcd:
            return torvex::quor::export_vcd(line->convert_from, line->convert_to, line->period_fs, replacing(*line),
                                            std::cout, std::cerr);
        case CommandLine::Mode::import_vcd:
            return torvex::quor::import_vcd(line->convert_from, line->convert_to, import_window(*line),
                                            replacing(*line), std::cout, std::cerr);
        // The other modes have returned by now, so everything below serves the viewer alone.
        case CommandLine::Mode::view: break;
    }
    torvex::quor::RunOptions options;
    options.headless = line->headless;
    options.screenshot = line->screenshot;
    options.port_backend = line->port_backend;
    options.data_file = line->data_file;
    options.window = import_window(*line);
    if (line->key_script) {
        // The script is loaded before run_quor is called, so one that fails to load ends with the
        // usage text and status 2 before the viewer starts.
        auto keys = torvex::dos::load_key_script(*line->key_script);
        if (!keys) return usage_error(keys.error());
        options.keys = std::move(*keys);
    }
    return torvex::quor::run_quor(options, std::cout, std::cerr);
}
