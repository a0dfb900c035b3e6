// The file a command's -o names, written by the one output rule of files/; "-" is standard output, and
// what the command says about the file then goes to standard error, so that standard output holds the
// file alone.
#pragma once

#include <expected>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_command.h"
#include "files/replace_file.h"

namespace torvex::cli {

inline bool is_standard_output(const std::string& output) {
    return output == "-";
}

// Where the command says what it wrote to `output`.
inline std::ostream& report_stream(CliContext& context, const std::string& output) {
    return is_standard_output(output) ? context.err : context.out;
}

// The context a command that writes `output` speaks in: its own, or with "-o -" one whose standard output
// is standard error.
inline CliContext speaking_context(CliContext& context, const std::optional<std::string>& output) {
    const bool dash = output && is_standard_output(*output);
    return CliContext{context.options,    dash ? context.err : context.out,
                      context.err,        dash ? false : context.out_is_terminal,
                      context.executable, context.port_environment};
}

// The contents `write` makes, onto standard output or as the file `output`; the error names the file.
std::expected<void, std::string> write_output(CliContext& context, const std::string& output,
                                              const files::ContentsWriter& write);

}  // namespace torvex::cli
