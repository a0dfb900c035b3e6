// torvex-cli: the engine and its commands from a shell.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/stop_signals.h"

// Gathers the arguments after the program name, the streams and the environment into one context,
// installs the stop signals before any command runs, and returns run_cli's value as the exit
// status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    torvex::cli::CliContext context{{}, std::cout, std::cerr, isatty(STDOUT_FILENO) != 0, {}, {}};
    std::error_code ec;
    context.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) context.executable = argv[0];
    if (const char* port = std::getenv("TORVEX_PORT")) context.port_environment = port;
    torvex::cli::install_stop_signals();
    return torvex::cli::run_cli(args, context);
}
