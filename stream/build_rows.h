// The configuration as the stream build reads it from its working file: one BuildRow per line
// ("DEVICE  OPERATION  FILE"), each row's device, data-shift length and number of half-rows, and the
// classification of the operations into program (PV), verify (V) and nothing (NOP).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "catalog/result.h"

namespace torvex::stream {

inline constexpr int kMaxStreamRows = 60;
// The fixed fields of a row: longer texts are refused, never cut.
inline constexpr std::size_t kDeviceNameChars = 12;
inline constexpr std::size_t kOperationTextChars = 4;
inline constexpr std::size_t kFileNameChars = 129;
inline constexpr std::size_t kLineChars = 300;

// Operation codes of the rows.
inline constexpr std::int16_t kProgramCode = 1;
inline constexpr std::int16_t kVerifyCode = 3;
inline constexpr std::int16_t kNothingCode = 7;
inline constexpr std::int16_t kUnclassified = -1;

struct BuildRow {
    std::string device_name;
    std::string operation_text;
    std::int16_t operation_code = kUnclassified;
    std::string file_name;
    std::uint16_t device_code = 0;
    std::uint16_t row_data_bits = 0;  // bits of one data shift for this device
    std::int16_t half_rows = 0;       // data rows the device is walked through
    bool ues = false;                 // the row's fuse file carries a UES
    bool security = false;            // the row's fuse file asks for the security fuse
    int table_row = 0;                // DeviceTable row

    const DeviceEntry& device() const { return device_row(table_row); }
    DeviceFamily family() const { return family_of_code(device_code); }
    bool is_6320x() const;  // device name begins with "6320X" (any case)
};

// Program mode: some row programs. Verify-only mode: no row programs and some row verifies.
enum class StreamMode : std::int16_t { program = kProgramCode, verify_only = kVerifyCode, nothing = kNothingCode };

struct BuildRows {
    EngineResult result = result::kOk;
    std::string problem;  // a refused line, said in words (with result -8 or -16)
    std::vector<BuildRow> rows;
    int half_rows_bound = 0;  // H: the largest half-rows value
    bool kmr_work = false;    // a zanKMR row whose operation text is not "NOP"
    bool jtag = false;        // a device code above 255 or a J operation
    StreamMode mode = StreamMode::nothing;
    int last_row_index() const { return static_cast<int>(rows.size()) - 1; }
};

// The text of the working file. Results: 0; -15 more than 60 rows; -16 a device name no table row has;
// -14 an operation C, RS, E or unknown; -9 every row does nothing; -8 a field too long for its row.
BuildRows scan_build_rows(std::string_view text);
// The same on a named file; -8 when it cannot be read.
BuildRows scan_build_rows_file(const std::string& path);

// The operation codes of `rows` and the chain-wide mode; -14 for an operation that cannot be streamed,
// -9 when every row does nothing.
EngineResult classify_operations(std::vector<BuildRow>& rows, bool& jtag, StreamMode& mode);

// The table row a device name of the device list stands for: model names compared, in table order and
// without regard to case, with "zanKMR" + name, "zanTRV" + name and "zan" + name.
std::optional<int> find_build_device(std::string_view name);

}  // namespace torvex::stream
