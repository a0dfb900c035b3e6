// Reading the stream build's working file and classifying its operations.
#include "stream/build_rows.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "catalog/text_case.h"
#include "files/read_file.h"

namespace torvex::stream {

namespace {

// Turns each line that holds words into a BuildRow: a device name, an operation and a file name,
// with later words ignored. scan_build_rows() checks line by line and gives up at the first fault,
// returning no rows. When all lines are read, classify_operations() gives the rows their codes and
// the stream its mode. That has to come before the last step, which zeroes the sizes of idle rows
// and takes the largest half-row count of the rest.
constexpr std::size_t kWorkingFileLimit = 1u << 20;  // 60 rows of 300 characters and far more

bool starts_no_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// The words are views into the line, valid as long as its text is. A blank line gives an empty
// list, which the caller skips.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size() && words.size() < 3) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // Blanks at the end of the line leave start at the end too, and would otherwise add an
        // empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Row data bits and half-rows as the family walks the device.
void measure_row(BuildRow& row) {
    const DeviceEntry& device = row.device();
    switch (row.family()) {
        case DeviceFamily::wxs:
            row.row_data_bits = 24;
            row.half_rows = static_cast<std::int16_t>(device.rows + device.p1);
            return;
        case DeviceFamily::trv:
            row.row_data_bits = 138;
            row.half_rows = static_cast<std::int16_t>(device.rows + 2);
            return;
        // Unlike the other two families, the width comes from the device table and every row
        // counts twice: 100 rows make 200 half-rows.
        case DeviceFamily::kmr:
            row.row_data_bits = device.row_bits;
            row.half_rows = static_cast<std::int16_t>(2 * device.rows);
            return;
    }
}

struct Classified {
    std::int16_t code;
    bool jtag;
};

// Only the start of the text counts, in either case, so "v1" is a verify. Text that matches no
// prefix, an empty one included, ends as kUnclassified, just as "C", "RS" and "E" do, and makes
// classify_operations() fail.
Classified classify(const BuildRow& row) {
    struct Prefix {
        std::string_view text;
        std::int16_t code;
        bool jtag;
    };
    // Compared in this order, each over its own length: "PV" before "V", "JPV" before "JV".
    static constexpr std::array<Prefix, 9> kPrefixes{{{"PV", kProgramCode, false},
                                                      {"V", kVerifyCode, false},
                                                      {"C", kUnclassified, false},
                                                      {"RS", kUnclassified, false},
                                                      {"E", kUnclassified, false},
                                                      {"NOP", kNothingCode, false},
                                                      {"JPV", kProgramCode, true},
                                                      {"JV", kVerifyCode, true},
                                                      {"JNOP", kNothingCode, true}}};
    for (const Prefix& p : kPrefixes) {
        if (!starts_no_case(row.operation_text, p.text)) continue;
        std::int16_t code = p.code;
        // Programming needs a file. Without one the row becomes idle, though "JPV" still reports
        // its JTAG flag.
        if (code == kProgramCode && row.file_name.empty()) code = kNothingCode;
        return {code, p.jtag};
    }
    return {kUnclassified, false};
}

BuildRows refused(EngineResult code, std::string problem) {
    BuildRows out;
    out.result = code;
    out.problem = std::move(problem);
    return out;
}

}  // namespace

bool BuildRow::is_6320x() const {
    return starts_no_case(device_name, "6320X");
}

// Tries the name behind three prefixes and wants the whole model name to match, ignoring case:
// "TRV12" would fit "zanTRV12" through the plain "zan" form. The table is the outer loop, so the
// earliest matching row wins, whichever prefix it matched with.
std::optional<int> find_build_device(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const std::string name_text(name);
    const std::array<std::string, 3> candidates{"zanKMR" + name_text, "zanTRV" + name_text, "zan" + name_text};
    for (int row = 0; row < kDeviceTableRows; ++row)
        for (const std::string& candidate : candidates)
            if (equal_ignoring_case(device_row(row).model_name, candidate)) return row;
    return std::nullopt;
}

// The first row with work sets the mode and programming overrides verifying, in whatever order
// they come: V then PV and PV then V both end as program. An unknown operation returns at once,
// leaving later rows without a code and `mode` untouched.
EngineResult classify_operations(std::vector<BuildRow>& rows, bool& jtag, StreamMode& mode) {
    std::int16_t chain_mode = kNothingCode;
    for (BuildRow& row : rows) {
        const Classified c = classify(row);
        row.operation_code = c.code;
        // Only ever set here, never cleared, because the caller may have set it already from a
        // device code.
        if (c.jtag) jtag = true;
        if (c.code == kUnclassified) return result::kUnknownOperation;
        if (c.code == kNothingCode) continue;
        if (chain_mode == kNothingCode) chain_mode = c.code;
        if (c.code != chain_mode && (c.code == kProgramCode || chain_mode == kProgramCode)) chain_mode = kProgramCode;
    }
    // The cast relies on StreamMode having the same values as the operation codes.
    mode = static_cast<StreamMode>(chain_mode);
    // A stream in which every row is idle is an error, and so is one with no rows.
    return chain_mode == kNothingCode ? result::kFileDeviceMismatch : result::kOk;
}

BuildRows scan_build_rows(std::string_view text) {
    BuildRows out;
    int line_number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; a newline at the very end starts no further line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank lines are counted too, so that messages give the line's real place in the file.
        ++line_number;
        // Dropped before the length check, so a CR LF ending does not use up one of the allowed
        // characters.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string at = "line " + std::to_string(line_number);
        if (line.size() > kLineChars)
            return refused(result::kFileNotFound, at + " is longer than " + std::to_string(kLineChars) + " characters");
        const std::vector<std::string_view> words = words_of(line);
        if (words.empty()) continue;
        // Tested after the blank-line skip, so empty lines behind a full set of rows are accepted.
        if (static_cast<int>(out.rows.size()) == kMaxStreamRows)
            return refused(result::kTooManyChips, at + ": more than 60 rows");
        const std::optional<int> table_row = find_build_device(words[0]);
        if (!table_row)
            return refused(result::kUnrecognizedDevice, at + ": no device \"" + std::string(words[0]) + "\"");
        BuildRow row;
        row.device_name = words[0];
        row.operation_text = words.size() > 1 ? std::string(words[1]) : std::string();
        row.file_name = words.size() > 2 ? std::string(words[2]) : std::string();
        if (row.device_name.size() > kDeviceNameChars || row.operation_text.size() > kOperationTextChars ||
            row.file_name.size() > kFileNameChars)
            return refused(result::kFileNotFound, at + ": a device name holds at most 12 characters, an operation 4, "
                                                       "a file name 129");
        row.table_row = *table_row;
        row.device_code = row.device().device_code;
        // A code that does not fit in one byte marks the stream as JTAG, even when no operation
        // starts with J.
        if (row.device_code > 255) out.jtag = true;
        measure_row(row);
        if (row.family() == DeviceFamily::kmr && !equal_ignoring_case(row.operation_text, "NOP")) out.kmr_work = true;
        out.rows.push_back(std::move(row));
    }
    out.result = classify_operations(out.rows, out.jtag, out.mode);
    // Here the parsed rows stay in the result beside the error code, unlike with refused().
    if (out.result != result::kOk) return out;
    // measure_row() ran before the codes were known, so idle rows are zeroed now. With a NOP row
    // of 200 half-rows and a PV row of 102, the bound below becomes 102.
    for (BuildRow& row : out.rows) {
        if (row.operation_code != kNothingCode) continue;
        row.row_data_bits = 0;
        row.half_rows = 0;
    }
    for (const BuildRow& row : out.rows) out.half_rows_bound = std::max<int>(out.half_rows_bound, row.half_rows);
    return out;
}

BuildRows scan_build_rows_file(const std::string& path) {
    auto bytes = files::read_file_bytes(path, {.bytes = kWorkingFileLimit, .kind = "a setup file"});
    if (!bytes) return refused(result::kFileNotFound, bytes.error());
    return scan_build_rows(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace torvex::stream
