// The configuration setup's rows and flags.
#include "shell/model/configuration_setup.h"

#include <algorithm>
#include <filesystem>

namespace torvex::shell {

// Holds the rows of a setup and keeps its flags in step with them. Both ways of building end in
// build_from, which installs the rows and then looks for work to enable running. Edits find their
// row through row_at, mark the setup modified and repeat that look. The device list is kept by
// pointer, so it must outlive this object.
ConfigurationSetup::ConfigurationSetup(const DeviceList& devices) : devices_(&devices) {}

void ConfigurationSetup::reset_default_device_table(std::int16_t device) {
    default_devices_.fill(device);
}

void ConfigurationSetup::build(int count) {
    count = std::clamp(count, 0, kMaxSetupRows);
    std::vector<ConfigRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        ConfigRow r;
        r.index = static_cast<std::int16_t>(k);
        // Rows count from 1 and entry 0 is skipped: a count of 3 takes entries 1, 2 and 3.
        r.device = default_devices_[static_cast<std::size_t>(k)];
        rows.push_back(std::move(r));
    }
    build_from(std::move(rows));
}

void ConfigurationSetup::build_from(std::vector<ConfigRow> rows) {
    // Rows past the 60th are dropped without a report.
    if (rows.size() > static_cast<std::size_t>(kMaxSetupRows)) rows.resize(kMaxSetupRows);
    rows_ = std::move(rows);
    exists = true;
    check_enabled = true;
    j_flag = false;
    // run_enabled is not reset here, so a value set earlier carries over unless close() ran first.
    note_run_enabled();
}

// The device is not looked at: a row with device -1 can still have work.
bool row_has_work(const ConfigRow& row) {
    if (row.operation == OperationCode::checksum || row.operation == OperationCode::erase) return true;
    return !row.file.empty() && row.operation != OperationCode::no_operation;
}

void ConfigurationSetup::note_run_enabled() {
    if (!exists || run_enabled) return;
    run_enabled = std::any_of(rows_.begin(), rows_.end(), row_has_work);
}

// file_name and has_file_name are left as they were.
void ConfigurationSetup::close() {
    rows_.clear();
    modified = false;
    exists = false;
    check_enabled = false;
    run_enabled = false;
    j_flag = false;
}

// Index 1 is rows_[0]; 0 and row_count() + 1 give nullptr, which makes an edit of such a row do
// nothing and leave modified alone. The pointer is good only until the rows are replaced.
ConfigRow* ConfigurationSetup::row_at(int index) {
    if (index < 1 || index > row_count()) return nullptr;
    return &rows_[static_cast<std::size_t>(index - 1)];
}

const ConfigRow* ConfigurationSetup::row_at(int index) const {
    if (index < 1 || index > row_count()) return nullptr;
    return &rows_[static_cast<std::size_t>(index - 1)];
}

std::string_view ConfigurationSetup::device_name_of(const ConfigRow& row) const {
    if (!devices_->valid_index(row.device)) return kNoDeviceName;
    return devices_->name(row.device);
}

void ConfigurationSetup::edit_device(int index, std::int16_t device) {
    if (ConfigRow* r = row_at(index)) {
        r->device = device;
        modified = true;
        note_run_enabled();
    }
}

void ConfigurationSetup::edit_operation(int index, OperationCode operation) {
    if (ConfigRow* r = row_at(index)) {
        r->operation = operation;
        modified = true;
        note_run_enabled();
    }
}

void ConfigurationSetup::edit_file(int index, std::string file) {
    if (ConfigRow* r = row_at(index)) {
        r->file = std::move(file);
        modified = true;
        note_run_enabled();
    }
}

void ConfigurationSetup::set_status(int index, std::string_view status) {
    if (ConfigRow* r = row_at(index)) r->status = std::string(status);
}

std::string ConfigurationSetup::file_path(const ConfigRow& row) const {
    if (row.file.empty() || !has_file_name || std::filesystem::path(row.file).is_absolute()) return row.file;
    // With file_name "/work/chain.dld", the row file "a.jed" becomes "/work/a.jed".
    return (std::filesystem::path(file_name).parent_path() / row.file).string();
}

}  // namespace torvex::shell
