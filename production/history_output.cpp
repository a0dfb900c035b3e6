// The documents and tables of history and report.
#include "production/history_output.h"

#include <array>
#include <initializer_list>
#include <iomanip>
#include <ostream>
#include <string>

namespace torvex::production {

namespace {

// Keeps the key in the document when there is no value: JSON null tells a missing code apart from
// code 0.
template <typename T>
nlohmann::json or_null(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// The keys "status", "code" and "result" are also used for the run itself; they do not clash
// because rows are nested inside their run. The flat CSV has to name them row_status, row_code and
// row_result.
nlohmann::json row_document(const RowOutcome& row) {
    return {{"position", row.position},          {"device", row.device},
            {"operation", row.operation},        {"file", row.file},
            {"file_sha256", row.file_sha256},    {"status", row.status},
            {"checksum", or_null(row.checksum)}, {"code", or_null(row.code)},
            {"result", or_null(row.text)}};
}

// A CSV field: quoted when it holds a separator, a quote or a line end; quotes doubled (RFC 4180).
std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    // For example, the text a "b", c is written as "a ""b"", c".
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// A missing value gives an empty field, which in CSV looks the same as an empty text. Text goes
// through csv_field, numbers are written bare. The branch has to be if constexpr, since
// std::to_string does not compile for a string.
template <typename T>
std::string csv_optional(const std::optional<T>& value) {
    if (!value) return {};
    if constexpr (std::is_same_v<T, std::string>)
        return csv_field(*value);
    else
        return std::to_string(*value);
}

// Sixteen columns for the run, then nine for the row. Only the position ties a name to its value,
// so a change here needs the same change in both field lists of write_history_csv and in the nine
// commas it writes for a run without rows.
constexpr std::array kCsvColumns{
    "run",          "command", "started",     "ended",      "host",     "operator", "port",      "version",  "setup",
    "setup_sha256", "serial",  "board_id",    "status",     "code",     "result",   "board_ms",  "position", "device",
    "operation",    "file",    "file_sha256", "row_status", "checksum", "row_code", "row_result"};

// Adds the separators but no quoting, so fields must arrive ready to print. The flag, not an empty
// line, decides about the comma, because a leading empty field must still hold its place: an empty
// field and "x" give ",x".
std::string join_fields(std::initializer_list<std::string> fields) {
    std::string line;
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) line += ',';
        line += field;
        first = false;
    }
    return line;
}

}  // namespace

nlohmann::json history_document(std::span<const RunRecord> runs) {
    // Started as an array, because a default json value is null: with no runs the document holds
    // an empty list. The same goes for each run's rows below.
    nlohmann::json list = nlohmann::json::array();
    for (const RunRecord& run : runs) {
        nlohmann::json rows = nlohmann::json::array();
        for (const RowOutcome& row : run.rows) rows.push_back(row_document(row));
        list.push_back({{"id", run.id},
                        {"command", run.start.command},
                        {"started", run.start.started},
                        {"ended", or_null(run.ended)},
                        {"host", run.start.host},
                        {"operator", run.start.operator_name},
                        {"port", run.start.port},
                        {"version", run.start.version},
                        {"setup", run.start.setup_path},
                        {"setup_sha256", run.start.setup_sha256},
                        {"serial", or_null(run.serial)},
                        {"board_id", or_null(run.start.board_id)},
                        {"status", run.status},
                        {"code", or_null(run.code)},
                        {"result", or_null(run.text)},
                        {"board_ms", or_null(run.board_ms)},
                        {"rows", std::move(rows)}});
    }
    return {{"runs", std::move(list)}};
}

// One line per row, with the run's fields repeated on each: a run with three rows gives three
// lines that share their first sixteen fields.
void write_history_csv(std::ostream& out, std::span<const RunRecord> runs) {
    for (std::size_t i = 0; i < kCsvColumns.size(); ++i) out << (i ? "," : "") << kCsvColumns[i];
    out << "\r\n";
    for (const RunRecord& run : runs) {
        // Built once per run and without a trailing comma; the lines below add it.
        const std::string head =
            join_fields({std::to_string(run.id), csv_field(run.start.command), csv_field(run.start.started),
                         csv_optional(run.ended), csv_field(run.start.host), csv_field(run.start.operator_name),
                         csv_field(run.start.port), csv_field(run.start.version), csv_field(run.start.setup_path),
                         run.start.setup_sha256, csv_optional(run.serial), csv_optional(run.start.board_id), run.status,
                         csv_optional(run.code), csv_optional(run.text), csv_optional(run.board_ms)});
        // A run without rows (no outcome recorded) is one line with the row's fields empty.
        if (run.rows.empty()) out << head << ",,,,,,,,,\r\n";
        for (const RowOutcome& row : run.rows)
            out << head << ","
                << join_fields({std::to_string(row.position), csv_field(row.device), csv_field(row.operation),
                                csv_field(row.file), row.file_sha256, csv_field(row.status), csv_optional(row.checksum),
                                csv_optional(row.code), csv_optional(row.text)})
                << "\r\n";
    }
}

// One line per run; its rows are not shown here. Widths are minimums, so a longer value is printed
// whole and pushes the rest of its line to the right.
void write_history_table(std::ostream& out, std::span<const RunRecord> runs) {
    // Heading and runs go through the same lambda, so their columns stay aligned when a width
    // changes. Values arrive as text so that a missing serial or code can be shown as "-". setw
    // holds for one output only and is repeated, while left and right last until changed.
    const auto line = [&out](const std::string& id, const std::string& started, const std::string& command,
                             const std::string& serial, const std::string& status, const std::string& code,
                             const std::string& port, const std::string& setup) {
        out << std::right << std::setw(6) << id << "  " << std::left << std::setw(24) << started << "  "
            << std::setw(13) << command << "  " << std::setw(10) << serial << "  " << std::setw(7) << status << "  "
            << std::right << std::setw(6) << code << "  " << std::left << std::setw(12) << port << "  " << setup
            << "\n";
    };
    line("run", "started", "command", "serial", "status", "code", "port", "setup");
    for (const RunRecord& run : runs)
        line(std::to_string(run.id), run.start.started, run.start.command,
             run.serial ? std::to_string(*run.serial) : "-", run.status, run.code ? std::to_string(*run.code) : "-",
             run.start.port, run.start.setup_path);
    // The heading is printed even for an empty list, and this line follows it.
    if (runs.empty()) out << "no runs recorded\n";
}

nlohmann::json report_document(std::span<const ReportLine> lines) {
    nlohmann::json list = nlohmann::json::array();
    for (const ReportLine& line : lines) {
        // An object with the cause as key and its count as value. Starting from object() makes a
        // line without failures give an empty object instead of null.
        nlohmann::json failures = nlohmann::json::object();
        for (const auto& [cause, count] : line.failures) failures[cause] = count;
        list.push_back({{"setup", line.setup},
                        {"day", line.day},
                        {"runs", line.runs},
                        {"boards", line.boards},
                        {"first_pass", line.first_pass},
                        {"first_pass_yield", line.first_pass_yield},
                        {"failures", std::move(failures)},
                        {"mean_board_ms", line.mean_board_ms}});
    }
    return {{"report", std::move(list)}};
}

void write_report_table(std::ostream& out, std::span<const ReportLine> lines) {
    out << std::left << std::setw(10) << "day" << std::right << std::setw(7) << "runs" << std::setw(8) << "boards"
        << std::setw(12) << "first pass" << std::setw(9) << "yield" << std::setw(14) << "mean ms"
        << "  failures (code=runs)  setup\n";
    for (const ReportLine& line : lines) {
        std::string failures;
        // The causes are joined by blanks: cause A twice and B once gives "A=2 B=1".
        for (const auto& [cause, count] : line.failures)
            failures += (failures.empty() ? "" : " ") + cause + "=" + std::to_string(count);
        // The yield is stored as a fraction: 0.925 is printed as 92.5%. Its width of 8 plus the
        // percent sign fills the 9 columns of the heading. std::fixed and the precision stay set
        // on the stream, so a floating-point value written to it later also gets one decimal.
        out << std::left << std::setw(10) << line.day << std::right << std::setw(7) << line.runs << std::setw(8)
            << line.boards << std::setw(12) << line.first_pass << std::setw(8) << std::fixed << std::setprecision(1)
            << 100.0 * line.first_pass_yield << "%" << std::setw(14) << line.mean_board_ms << "  " << std::left
            << std::setw(20) << (failures.empty() ? "-" : failures) << "  " << line.setup << "\n";
    }
    if (lines.empty()) out << "no runs recorded\n";
}

}  // namespace torvex::production
