// The checks an option's value gets before its command runs, by the option's kind: a chain position,
// a whole number, a device model (with the nearest names), one of a list of choices.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "cli/cli_command.h"

namespace torvex::cli {

// nullopt-like success, or one line saying what is wrong with `value` for `option`.
std::expected<void, std::string> check_option_value(const OptionSpec& option, const std::string& value);

// The whole number of a count or position value (decimal, or hexadecimal after 0x), or nullopt.
std::optional<long long> option_number(std::string_view text);

}  // namespace torvex::cli
