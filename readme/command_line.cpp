// Parsing readme's command line.
#include "readme/command_line.h"

#include "readme/viewer.h"

namespace torvex::readme {

// Walks the arguments once from left to right, filling a CommandLine or stopping at the first
// option it does not know or that lacks its value. --help and --version only set flags, so a bad
// option after them is still an error.
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine line;
    std::optional<std::string> file;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A lone - is too short to be an option and so becomes the file name.
        if (options_ended || argument.size() < 2 || argument.front() != '-') {
            if (!file) file = std::string(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            continue;
        }
        if (argument == "--version") {
            line.version = true;
            continue;
        }
        if (argument == "--dump") {
            line.dump = true;
            continue;
        }
        // --keys VALUE, --keys=VALUE, --printer VALUE, --printer=VALUE
        std::optional<std::string>* target = nullptr;
        std::string_view name = argument.substr(0, argument.find('='));
        if (name == "--keys") target = &line.key_script;
        if (name == "--printer") target = &line.printer;
        if (target == nullptr) return std::unexpected("unknown option " + std::string(argument));
        // An equals sign was found: --keys=ESC has a name of 6 characters and its value starts at
        // 7. With nothing after the sign the value is empty, not missing.
        if (name.size() < argument.size()) {
            *target = std::string(argument.substr(name.size() + 1));
        } else if (i + 1 < arguments.size()) {
            *target = std::string(arguments[++i]);
        } else {
            return std::unexpected(std::string(name) + " needs a value");
        }
    }
    line.file_name = file.value_or(std::string(kDefaultFileName));
    return line;
}

}  // namespace torvex::readme
