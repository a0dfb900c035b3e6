// Fuzz target: torvex-cli's command line and the port SPEC it carries. The input is split at NUL bytes
// into arguments; every outcome must be a command line or a one-line error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/option_parser.h"
#include "connect/port_choice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    const auto line = torvex::cli::parse_command_line(args);
    if (line && line->options.port && !torvex::connect::parse_port_spec(*line->options.port)) __builtin_trap();
    if (!line && (line.error().text.empty() || line.error().text.find('\n') != std::string::npos)) __builtin_trap();
    for (const auto& arg : args) {
        const auto spec = torvex::connect::parse_port_spec(arg);
        if (spec && spec->kind == torvex::connect::PortKind::sim && spec->argument.empty()) __builtin_trap();
    }
    return 0;
}
