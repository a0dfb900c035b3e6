// Reading and writing the .dld text form.
#include "shell/model/dld_file.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "catalog/nearest_names.h"
#include "shell/model/printable_text.h"

namespace torvex::shell {

namespace {

// Turns .dld text into setup rows and rows back into text. Reading closes the setup, collects rows
// line by line in a local list, and installs them together at the end through build_from. Bad
// devices and operations do not stop the reading: the row is kept with a fallback value and
// messages go into the report. Carriage return counts as blank, so the CR that getline leaves
// before each LF never becomes part of a field.
bool is_blank_char(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Up to three white-space separated fields; missing ones are empty.
std::array<std::string_view, 3> split_fields(std::string_view line) {
    // "4210 PV" leaves the third field empty. A file name containing a space is cut at that space.
    // The views point into the line, so they must be copied before the next line is read.
    std::array<std::string_view, 3> fields{};
    std::size_t pos = 0;
    for (auto& field : fields) {
        while (pos < line.size() && is_blank_char(line[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && !is_blank_char(line[pos])) ++pos;
        field = line.substr(start, pos - start);
    }
    return fields;
}

bool is_blank_line(std::string_view line) {
    for (char c : line)
        if (!is_blank_char(c)) return false;
    return true;
}

}  // namespace

DldReadReport read_dld_rows(std::istream& in, std::string_view path, ConfigurationSetup& setup) {
    DldReadReport report;
    // Closing first also clears run_enabled, which build_from would otherwise carry over from the
    // previous setup.
    setup.close();
    std::vector<ConfigRow> rows;
    bool j_flag = false;
    int counter = 0;
    int line_number = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++line_number;
        if (is_blank_line(line)) continue;
        ++counter;
        // Only a 61st non-blank line gets here, so a file of exactly 60 rows gives no warning, and
        // trailing blank lines do not count.
        if (counter > kMaxSetupRows) {
            report.too_many_rows = true;
            report.too_many_text = "Number of devices in the configuration setup file\r\n" + std::string(path) +
                                   "\r\nexceeded " + std::to_string(kMaxSetupRows) + ". Only the first " +
                                   std::to_string(kMaxSetupRows) + " devices are read.";
            break;
        }
        const auto fields = split_fields(line);
        ConfigRow row;
        row.index = static_cast<std::int16_t>(counter);
        row.device = static_cast<std::int16_t>(find_device_name(setup.devices(), fields[0]));
        if (row.device < 0) {
            report.messages.push_back("\tIn row " + std::to_string(counter) + " of the input file, the device " +
                                      printable_text(fields[0]) + " is invalid.\r\n");
            const std::vector<std::string_view> names(setup.devices().names().begin(), setup.devices().names().end());
            // "; did you mean '4210'?" as a message line of its own: "\tDid you mean '4210'?".
            if (const std::string near = did_you_mean(fields[0], names); !near.empty())
                report.messages.push_back("\tD" + near.substr(3) + "\r\n");
        }
        // Any J token in the file sets j_flag, and later rows do not clear it.
        const int op = parse_operation_token(fields[1], j_flag);
        if (op < 0) {
            report.invalid_operations.push_back({line_number, std::string(fields[1])});
            report.messages.emplace_back("\tThe operation is invalid.\r\n");
            report.messages.emplace_back("\tThe operation default is Program & Verify.\r\n");
        }
        row.operation = op < 0 ? OperationCode::program_and_verify : static_cast<OperationCode>(op);
        row.file = std::string(fields[2]);
        rows.push_back(std::move(row));
    }
    setup.build_from(std::move(rows));
    // Set after build_from, which clears the setup's J flag; the other order would lose what the
    // tokens said.
    setup.j_flag = j_flag;
    return report;
}

void write_dld_file(std::ostream& out, const ConfigurationSetup& setup) {
    // A row without a file ends in blanks only and reads back with an empty third field.
    for (const ConfigRow& row : setup.rows())
        out << setup.device_name_of(row) << "  " << file_token(row.operation) << "    " << row.file << " \r\n";
}

std::string dld_text(const ConfigurationSetup& setup) {
    std::ostringstream out;
    write_dld_file(out, setup);
    return out.str();
}

}  // namespace torvex::shell
