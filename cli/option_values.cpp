// Value checks of the option kinds.
#include "cli/option_values.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "catalog/device_table.h"
#include "catalog/nearest_names.h"
#include "engine/engine_context.h"
#include "text/quoted_text.h"

namespace torvex::cli {

namespace {

bool same_letters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::expected<void, std::string> check_model(const OptionSpec& option, std::string_view model) {
    if (find_row_by_model(model)) return {};
    return std::unexpected(std::string(option.name) + ": unknown device model " + quoted_text(model) +
                           did_you_mean_model(model));
}

std::expected<void, std::string> check_choice(const OptionSpec& option, std::string_view value) {
    const std::span<const std::string_view> choices =
        option.choices ? option.choices() : std::span<const std::string_view>();
    if (std::ranges::any_of(choices, [&](std::string_view c) { return same_letters(c, value); })) return {};
    std::string list;
    for (const std::string_view c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
    return std::unexpected(std::string(option.name) + " takes " + list + ", not " + quoted_text(value) +
                           did_you_mean(value, choices));
}

}  // namespace

std::optional<long long> option_number(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < 0) return std::nullopt;
    return n;
}

std::expected<void, std::string> check_option_value(const OptionSpec& option, const std::string& value) {
    const std::string name(option.name);
    switch (option.kind) {
        case ValueKind::text: return {};
        case ValueKind::file:
            if (value.empty()) return std::unexpected(name + " needs a file name");
            return {};
        case ValueKind::count:
            if (!option_number(value))
                return std::unexpected(name + " takes a whole number, not " + quoted_text(value));
            return {};
        case ValueKind::position: {
            const auto n = option_number(value);
            if (!n || *n < 1 || *n > kMaxChainLength)
                return std::unexpected(name + " takes a chain position from 1 to " + std::to_string(kMaxChainLength) +
                                       ", not " + quoted_text(value));
            return {};
        }
        case ValueKind::model: return check_model(option, value);
        case ValueKind::models: {
            std::size_t start = 0;
            while (start <= value.size()) {
                const std::size_t comma = std::min(value.find(',', start), value.size());
                if (auto checked = check_model(option, std::string_view(value).substr(start, comma - start)); !checked)
                    return checked;
                start = comma + 1;
            }
            return {};
        }
        case ValueKind::choice: return check_choice(option, value);
    }
    return {};
}

}  // namespace torvex::cli
