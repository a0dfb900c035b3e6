// The .dld text form of a configuration setup: one line per row, "DEVICE  TOKEN    FILE " and CR LF.
//
// Reading takes every line whole, however long (file names may be 254 characters), so a setup saved
// with a long path reads back as it was saved; a line is then split at white space into at most three
// fields (device, operation, file), anything after the third is ignored.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "shell/model/configuration_setup.h"

namespace torvex::shell {

// What reading a .dld file reports besides the rows: the message lines, in order, and the warning box
// when the file holds more rows than a setup can.
struct DldInvalidOperation {
    int line = 0;       // line of the file, counted from 1 (blank lines included)
    std::string token;  // the operation field as written; empty when the line has none
};

struct DldReadReport {
    std::vector<std::string> messages;
    // Rows whose operation token was not recognised (they took Program & Verify), in file order.
    std::vector<DldInvalidOperation> invalid_operations;
    bool too_many_rows = false;
    std::string too_many_text;  // the box text (title kTooManyDevicesTitle)
};

inline constexpr std::string_view kTooManyDevicesTitle = "Too Many Devices In File";

// Fills `setup` from `in`: clears the J flag and the rows, then one row per non-blank line (at most 60),
// devices by find_device_name (-1 when unknown, with a message), operations by parse_operation_token
// (Program & Verify when invalid, with two messages), status "NA". `path` is named in the warning box.
// Sets exists and check enabled; file name, has file name and modified are the caller's.
DldReadReport read_dld_rows(std::istream& in, std::string_view path, ConfigurationSetup& setup);

// The written form of every row: device name (kNoDeviceName for a row without one), two spaces, the
// file token, four spaces, the file name, one space, CR LF. File Save and Save As put dld_text in place
// through a temporary file (shell/commands) and report a file that cannot be written.
void write_dld_file(std::ostream& out, const ConfigurationSetup& setup);
std::string dld_text(const ConfigurationSetup& setup);

}  // namespace torvex::shell
