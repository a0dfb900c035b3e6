// Checking the Production Line dialog's fields.
#include "production/line_settings.h"

#include <charconv>

#include "engine/engine_context.h"

namespace torvex::production {

namespace {

// Blanks around the text are allowed, nothing else but its digits.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // For " 42 " the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// from_chars stops at the first character that is no digit, so the end must be reached as well:
// "12a" and "1 2" give nothing, nor does a value beyond 64 bits. "-5" is accepted, so callers
// check the lower bound.
std::optional<std::int64_t> whole_number(std::string_view text) {
    text = trimmed(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> text_or_none(std::string_view text) {
    text = trimmed(text);
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

// With serials off, the serial fields keep the defaults of LineFields, so start and step show "1".
LineFields line_fields(const LineSettings& settings) {
    LineFields fields{.board_id = settings.board_id.value_or(""), .operator_name = settings.operator_name.value_or("")};
    if (!settings.serial) return fields;
    const SerialOptions& serial = *settings.serial;
    fields.serials = true;
    fields.start = std::to_string(serial.start);
    fields.step = std::to_string(serial.step);
    fields.end = serial.end ? std::to_string(*serial.end) : "";
    fields.row = serial.row ? std::to_string(*serial.row) : "";
    fields.new_serial = serial.new_serial;
    return fields;
}

// The first field that fails ends the check with its message. The serial options are put into the
// settings only after each of them has passed.
std::expected<LineSettings, std::string> check_line_fields(const LineFields& fields) {
    LineSettings settings{.board_id = text_or_none(fields.board_id),
                          .operator_name = text_or_none(fields.operator_name)};
    // With serials off, whatever is left in the serial fields is ignored and cannot cause an
    // error.
    if (!fields.serials) return settings;
    SerialOptions serial;
    const auto start = whole_number(fields.start);
    if (!start || *start < 1) return std::unexpected("First serial: a whole number from 1");
    serial.start = *start;
    const auto step = whole_number(fields.step);
    if (!step || *step < 1) return std::unexpected("Step: a whole number from 1");
    serial.step = *step;
    // Emptiness is asked first, because whole_number gives nothing for empty and for bad text
    // alike, and only bad text is an error.
    if (!trimmed(fields.end).empty()) {
        const auto end = whole_number(fields.end);
        if (!end || *end < serial.start) return std::unexpected("Last serial: a whole number from the first serial on");
        serial.end = *end;
    }
    if (!trimmed(fields.row).empty()) {
        const auto row = whole_number(fields.row);
        if (!row || *row < 1 || *row > kMaxChainLength)
            return std::unexpected("Row: a row number from 1 to " + std::to_string(kMaxChainLength));
        // The range was checked on the 64-bit value, before it is narrowed.
        serial.row = static_cast<int>(*row);
    }
    serial.new_serial = fields.new_serial;
    settings.serial = serial;
    return settings;
}

}  // namespace torvex::production
