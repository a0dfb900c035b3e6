// The configuration setup: one row per device of the chain (device, fuse file, operation, status) and
// the flags that say whether it is open, modified, and which commands it enables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/model/device_list.h"
#include "shell/model/operation_code.h"

namespace torvex::shell {

inline constexpr int kMaxSetupRows = 60;

// Status texts of the Status column.
inline constexpr std::string_view kStatusNotApplicable = "NA";
inline constexpr std::string_view kStatusCleared = " ";
inline constexpr std::string_view kStatusPass = "PASS";
inline constexpr std::string_view kStatusFail = "FAIL";
inline constexpr std::string_view kStatusDone = "DONE";

// What a row without a device is written and printed as: a single word that names no device, so the
// row reads back as it was (device -1).
inline constexpr std::string_view kNoDeviceName = "(none)";

struct ConfigRow {
    std::int16_t index = 0;    // 1-based; row k describes chain position k
    std::int16_t device = -1;  // DeviceList index; -1 = none
    std::string file;          // fuse file name as entered; empty = none
    OperationCode operation = OperationCode::program_and_verify;
    std::string status{kStatusNotApplicable};
};

// A row gives Run Operation something to do: a file and an operation other than No Operation, or the
// operation Checksum or Erase (which need no file).
bool row_has_work(const ConfigRow& row);

class ConfigurationSetup {
public:
    explicit ConfigurationSetup(const DeviceList& devices);

    const DeviceList& devices() const { return *devices_; }

    // Device indices a newly built setup takes: entry k for row k (1..60); 61 entries, 0 unused by rows.
    std::array<std::int16_t, kMaxSetupRows + 1>& default_device_table() { return default_devices_; }
    void reset_default_device_table(std::int16_t device);

    // Builds `count` rows from the default device table (Program & Verify, no file, "NA"), replacing
    // any rows held. Sets exists and check enabled, clears the J flag; has file name and modified are
    // the caller's. Precondition: 0 <= count <= 60.
    void build(int count);
    // Replaces the rows with `rows` as they are (from a .dld file); same flags as build.
    void build_from(std::vector<ConfigRow> rows);
    // Destroys the rows; clears modified, exists, check enabled, run enabled and the J flag.
    void close();

    int row_count() const { return static_cast<int>(rows_.size()); }
    const std::vector<ConfigRow>& rows() const { return rows_; }
    // Row `index` (1-based); nullptr when there is no such row.
    ConfigRow* row_at(int index);
    const ConfigRow* row_at(int index) const;

    // Where a row's file is opened or written: a relative name is found beside the setup file, since
    // stored setups were made where the desktop program's file dialogs had made the setup's folder the
    // current one. An absolute name, and every name of a setup that has no file, stays as entered.
    std::string file_path(const ConfigRow& row) const;

    // Name printed for a row's device: the list name, or kNoDeviceName.
    std::string_view device_name_of(const ConfigRow& row) const;

    // Run enabled is set as soon as, with the setup open, some row has work (row_has_work); it stays set
    // until the setup is closed, even when the rows change back. Called by build and by every edit.
    void note_run_enabled();

    // User edits: each marks the setup modified.
    void edit_device(int index, std::int16_t device);
    void edit_operation(int index, OperationCode operation);
    void edit_file(int index, std::string file);
    // Status is not an edit.
    void set_status(int index, std::string_view status);

    std::string file_name;
    bool has_file_name = false;
    bool modified = false;
    bool j_flag = false;
    bool exists = false;
    bool check_enabled = false;
    bool run_enabled = false;

private:
    const DeviceList* devices_;
    std::vector<ConfigRow> rows_;
    std::array<std::int16_t, kMaxSetupRows + 1> default_devices_{};
};

}  // namespace torvex::shell
