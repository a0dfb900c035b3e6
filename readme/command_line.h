// readme's command line: readme [--keys SCRIPT|@FILE] [--dump] [--printer SETTING] [FILE]
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvex::readme {

struct CommandLine {
    std::string file_name;                  // README.DOC when none is given
    std::optional<std::string> key_script;  // --keys: run without a terminal
    bool dump = false;                      // --dump: print the final screen as text
    std::optional<std::string> printer;     // --printer: LPT1 for this run
    bool help = false;
    bool version = false;  // --version
};

inline constexpr std::string_view kUsage =
    "usage: torvex-readme [--keys SCRIPT | --keys @FILE] [--dump] [--printer SETTING] [FILE]\n"
    "  FILE               the text to show (default README.DOC here, else the tool set's guide,\n"
    "                     share/doc/torvex/README.DOC; - is standard input)\n"
    "  --keys SCRIPT      take keys from SCRIPT instead of the terminal, e.g. \"PGDN PGDN P ESC\";\n"
    "                     @FILE reads the script from FILE; when it runs out it ends as on ESC\n"
    "  --dump             print the final 80 x 25 screen as text\n"
    "  --printer SETTING  where P prints: a file or device path, or |COMMAND (overrides TORVEX_LPT1)\n"
    "  --version          the program's version\n";

// The arguments after the program name. The first non-option argument is the file; later ones are
// ignored. "--" ends the options.
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> arguments);

}  // namespace torvex::readme
