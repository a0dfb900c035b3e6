// The printer ports LPT1..LPT3 as destinations a person sets: a file or device path, or a command.
//
// LPTn is set by the environment variable TORVEX_LPTn (a program may offer an option that overrides it,
// as readme's --printer does for LPT1). A value "|COMMAND" pipes the text to COMMAND, run by /bin/sh;
// any other value is a file or device path, opened for append. Unset (or empty): "|lp" when the system
// spooler lp is on PATH, otherwise an error the caller shows. docs/printing.md tells the user the same.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace torvex::dos {

struct PrinterDestination {
    enum class Kind { command, path };
    Kind kind = Kind::path;
    std::string target;  // the shell command (without the '|') or the path

    friend bool operator==(const PrinterDestination&, const PrinterDestination&) = default;
};

// One setting value as a person writes it.
std::expected<PrinterDestination, std::string> parse_printer_setting(std::string_view value);

// Looks up an environment variable; tests hand in their own.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;
std::optional<std::string> process_environment(const std::string& name);

// "TORVEX_LPT1" for lpt 1, and so on.
std::string printer_variable_name(int lpt);

// True when PATH (the value, ':'-separated; an empty entry is the current directory) holds an
// executable file of that name.
bool executable_on_path(std::string_view program, std::string_view path_value);

// Where LPTn (1..3) prints: override_setting when given, else TORVEX_LPTn, else "|lp" when lp is on PATH.
// The error reads "no printer: set TORVEX_LPTn" when nothing is set and there is no spooler.
std::expected<PrinterDestination, std::string> resolve_printer(
    int lpt, const std::optional<std::string>& override_setting = std::nullopt,
    const EnvironmentLookup& environment = process_environment);

// One print job. Every failure comes back as a message; nothing here ends the program.
class PrinterOutput {
public:
    virtual ~PrinterOutput() = default;
    virtual std::expected<void, std::string> write(std::string_view text) = 0;
    // Ends the job: closes the file, or closes the pipe and waits for the command (a failing exit
    // status is an error). A job that is never closed is closed by the destructor, errors dropped.
    virtual std::expected<void, std::string> close() = 0;
};

std::expected<std::unique_ptr<PrinterOutput>, std::string> open_printer(const PrinterDestination& destination);

}  // namespace torvex::dos
