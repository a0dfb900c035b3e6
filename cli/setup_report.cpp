// The rows of a setup as a table and as a document.
#include "cli/setup_report.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "cli/json_output.h"
#include "shell/model/operation_code.h"

namespace torvex::cli {

namespace {

// A checksum shows as four hex digits in the status cell: "1A2f" counts, "PASS" does not, since P
// and S are not hex digits. The length test also keeps out an empty cell, in which the search
// would find no wrong character either.
bool is_checksum_status(const RowRecord& row) {
    return row.operation == shell::grid_text(shell::OperationCode::checksum) && row.status.size() == 4 &&
           row.status.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// PASS and DONE (and a checksum read) are the row done; FAIL is not; NA and a cleared cell say nothing.
nlohmann::json row_passed(const RowRecord& row) {
    if (row.status == shell::kStatusPass || row.status == shell::kStatusDone || is_checksum_status(row)) return true;
    if (row.status == shell::kStatusFail) return false;
    // Becomes JSON null, so "pass" in the document has three values and a reader must not take
    // null for a failure.
    return nullptr;
}

// A missing code becomes null rather than dropping the key; text_or_null() does the same, so a
// row's code and result are null together.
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
                       .simulated_board = simulated_board,
                       .failing_chips = shown.failing_chips,
                       .more_failing_chips = shown.more_failing_chips};
    // Without a usable setup the report still carries the chain's result and the failing chips,
    // with no rows.
    if (setup == nullptr || !setup->exists) return report;
    for (const shell::ConfigRow& row : setup->rows()) {
        RowRecord record{.position = row.index,
                         .device = std::string(setup->device_name_of(row)),
                         .operation = std::string(shell::grid_text(row.operation)),
                         .status = row.status,
                         .file = row.file,
                         .code = std::nullopt};
        // Results are looked up by the row's own index, not its place in the loop. A row without
        // an entry keeps an empty code, which means no result known and not success.
        if (const auto found = shown.rows.find(row.index); found != shown.rows.end()) record.code = found->second;
        report.rows.push_back(std::move(record));
    }
    return report;
}

void print_row_table(std::ostream& out, const SetupReport& report) {
    // Each column as wide as its longest text, and never narrower than the usual names need.
    const auto width = [&](std::string RowRecord::*field, std::size_t least) {
        // With a least width of 6, devices of 4 and 10 characters give a column of 10.
        std::size_t w = least;
        for (const RowRecord& row : report.rows) w = std::max(w, (row.*field).size());
        return w;
    };
    const std::size_t device = width(&RowRecord::device, 6);
    const std::size_t operation = width(&RowRecord::operation, 16);
    const std::size_t status = width(&RowRecord::status, 6);
    // The subtraction is unsigned, so w must not be less than the text's size. The widths cover
    // the cells, and the least widths must stay at or above the heading lengths, 6 for "device"
    // and 9 for "operation".
    const auto padded = [](const std::string& text, std::size_t w) { return text + std::string(w - text.size(), ' '); };
    out << "\nrow  " << padded("device", device) << "  " << padded("operation", operation) << "  "
        << padded("status", status) << "  file\n";
    for (const RowRecord& row : report.rows) {
        char position[16];
        // Right-aligned in three places to stand under "row"; a position of 1000 pushes the rest
        // of its line one column to the right.
        std::snprintf(position, sizeof position, "%3d", row.position);
        out << position << "  " << padded(row.device, device) << "  " << padded(row.operation, operation) << "  "
            << padded(row.status, status) << "  " << row.file << "\n";
    }
}

void print_row_table(std::ostream& out, const shell::ConfigurationSetup& setup) {
    print_row_table(out, setup_report("", "", &setup, {}, false));
}

void print_failures(std::ostream& err, const SetupReport& report) {
    // Rows come first and the chain's result last. A row without a code is passed over here,
    // whatever its status says.
    for (const RowRecord& row : report.rows)
        if (row.code && *row.code != result::kOk)
            err << "torvex-cli: row " << row.position << " (" << row.device << "): " << *row.code << " "
                << result_text(*row.code) << "\n";
    if (report.result && *report.result != result::kOk)
        err << "torvex-cli: " << report.command << ": " << *report.result << " " << result_text(*report.result) << "\n";
}

nlohmann::json setup_document(const SetupReport& report, bool ok) {
    // Started as an array so that a setup without rows gives [] and not null.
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
    // The ok value is the caller's verdict and is not worked out from the rows.
    nlohmann::json document = {{"ok", ok},
                               {"command", report.command},
                               {"setup", report.setup},
                               {"simulated_board", report.simulated_board},
                               {"code", code_or_null(report.result)},
                               {"result", text_or_null(report.result)},
                               {"rows", rows}};
    // These two keys are present together or not at all, so a reader must test for them.
    if (report.failing_chips) {
        document["failing_chips"] = *report.failing_chips;
        document["more_failing_chips"] = report.more_failing_chips;
    }
    return document;
}

}  // namespace torvex::cli
