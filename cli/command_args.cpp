// What a command reads of its parsed command line, and the usage error it gives after parsing.
#include <algorithm>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/option_values.h"

namespace torvex::cli {

// An unnamed form goes by the command name alone ("scan"); a named one follows it after a blank,
// as in "svf play".
std::string CommandArgs::title() const {
    return form_->name.empty() ? std::string(command_->name)
                               : std::string(command_->name) + " " + std::string(form_->name);
}

bool CommandArgs::has(std::string_view name) const {
    return std::ranges::any_of(options_, [&](const auto& option) { return option.first == name; });
}

// Searched from the back, so an option given twice counts with its last value: "-o a -o b" yields
// b.
std::optional<std::string> CommandArgs::value(std::string_view name) const {
    const auto last = std::ranges::find_if(options_.rbegin(), options_.rend(),
                                           [&](const auto& option) { return option.first == name; });
    if (last == options_.rend()) return std::nullopt;
    return last->second;
}

// Empty both for an absent option and for a text option_number turns down; run_ues_chip
// dereferences the result unchecked.
std::optional<long long> CommandArgs::number(std::string_view name) const {
    const auto text = value(name);
    return text ? option_number(*text) : std::nullopt;
}

// Writes the message and hands back the exit status, so a command can return this call directly.
int refuse_usage(CliContext& context, const CommandArgs& args, std::string_view what) {
    context.err << "torvex-cli: " << args.title() << ": " << what << "\nsee 'torvex-cli " << args.command().name
                << " --help'\n";
    return kExitUsage;
}

}  // namespace torvex::cli
