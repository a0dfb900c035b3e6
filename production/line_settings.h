// The production line's settings in the desktop program, as its Production Line dialog shows them: serials
// on or off with their start, step, end and row, a new serial even for a board that carries one, the board's
// own identity (a barcode) and the operator. The fields are checked here, by the rules torvex-cli's options
// follow, so the dialog only shows them.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "production/recorded_run.h"

namespace torvex::production {

// What a recorded Run Operation takes from the line.
struct LineSettings {
    std::optional<SerialOptions> serial = {};       // none: no serial is given
    std::optional<std::string> board_id = {};       // none: the board has no barcode
    std::optional<std::string> operator_name = {};  // none: the login name
};

// The dialog's fields as typed.
struct LineFields {
    bool serials = false;
    std::string start = "1";
    std::string step = "1";
    std::string end = {};  // empty: no end but the UES's digits
    std::string row = {};  // empty: the first row whose device has a UES
    bool new_serial = false;
    std::string board_id = {};
    std::string operator_name = {};
};

// The fields the dialog opens with: the settings in force.
LineFields line_fields(const LineSettings& settings);

// The settings the fields say, or why they cannot be used (the field named as the dialog labels it).
std::expected<LineSettings, std::string> check_line_fields(const LineFields& fields);

}  // namespace torvex::production
