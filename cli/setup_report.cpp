// The rows of a setup as a table and as a document.
#include "cli/setup_report.h"

#include <cstdio>
#include <ostream>

#include "cli/json_output.h"
#include "shell/model/operation_code.h"

namespace torvex::cli {

namespace {

bool is_checksum_status(const RowRecord& row) {
    return row.operation == shell::grid_text(shell::OperationCode::checksum) && row.status.size() == 4 &&
           row.status.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// PASS and DONE (and a checksum read) are the row done; FAIL is not; NA and a cleared cell say nothing.
nlohmann::json row_passed(const RowRecord& row) {
    if (row.status == shell::kStatusPass || row.status == shell::kStatusDone || is_checksum_status(row)) return true;
    if (row.status == shell::kStatusFail) return false;
    return nullptr;
}

nlohmann::json code_or_null(const std::optional<EngineResult>& code) {
    return code ? nlohmann::json(*code) : nlohmann::json();
}

nlohmann::json text_or_null(const std::optional<EngineResult>& code) {
    return code ? nlohmann::json(result_text(*code)) : nlohmann::json();
}

}  // namespace

SetupReport setup_report(std::string command, std::string file, const shell::ConfigurationSetup* setup,
                         const ShownResults& shown, bool simulated_board) {
    SetupReport report{.command = std::move(command),
                       .setup = std::move(file),
                       .rows = {},
                       .result = shown.chain,
                       .simulated_board = simulated_board};
    if (setup == nullptr || !setup->exists) return report;
    for (const shell::ConfigRow& row : setup->rows()) {
        RowRecord record{.position = row.index,
                         .device = std::string(setup->device_name_of(row)),
                         .operation = std::string(shell::grid_text(row.operation)),
                         .status = row.status,
                         .file = row.file,
                         .code = std::nullopt};
        if (const auto found = shown.rows.find(row.index); found != shown.rows.end()) record.code = found->second;
        report.rows.push_back(std::move(record));
    }
    return report;
}

void print_row_table(std::ostream& out, const SetupReport& report) {
    out << "\nrow  device  operation         status  file\n";
    for (const RowRecord& row : report.rows) {
        char line[64];
        std::snprintf(line, sizeof line, "%3d  %-6s  %-16s  %-6s  ", row.position, row.device.c_str(),
                      row.operation.c_str(), row.status.c_str());
        out << line << row.file << "\n";
    }
}

void print_row_table(std::ostream& out, const shell::ConfigurationSetup& setup) {
    print_row_table(out, setup_report("", "", &setup, {}, false));
}

void print_failures(std::ostream& err, const SetupReport& report) {
    for (const RowRecord& row : report.rows)
        if (row.code && *row.code != result::kOk)
            err << "torvex-cli: row " << row.position << " (" << row.device << "): " << *row.code << " "
                << result_text(*row.code) << "\n";
    if (report.result && *report.result != result::kOk)
        err << "torvex-cli: " << report.command << ": " << *report.result << " " << result_text(*report.result) << "\n";
}

nlohmann::json setup_document(const SetupReport& report, bool ok) {
    nlohmann::json rows = nlohmann::json::array();
    for (const RowRecord& row : report.rows) {
        rows.push_back({{"position", row.position},
                        {"device", row.device},
                        {"operation", row.operation},
                        {"status", row.status},
                        {"pass", row_passed(row)},
                        {"file", row.file},
                        {"code", code_or_null(row.code)},
                        {"result", text_or_null(row.code)},
                        {"checksum", is_checksum_status(row) ? nlohmann::json(row.status) : nlohmann::json()}});
    }
    return {{"ok", ok},
            {"command", report.command},
            {"setup", report.setup},
            {"simulated_board", report.simulated_board},
            {"code", code_or_null(report.result)},
            {"result", text_or_null(report.result)},
            {"rows", rows}};
}

}  // namespace torvex::cli
