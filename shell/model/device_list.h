// The device list: the device type names this installation offers, in the order of its device list
// file, and the lookup of a device text from a .dld file against it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvex::shell {

// The only names a device list may hold (bare model numbers, upper case).
inline constexpr std::array<std::string_view, 21> kKnownDeviceNames{
    "4210", "4210X", "4220", "4230", "4230X", "4240", "4240K", "4240X", "5110",  "5110QN", "5120",
    "5130", "5140",  "6310", "6320", "6320X", "7410", "26M08", "WXS07", "WXS09", "WXS11"};

bool is_known_device_name(std::string_view name);

class DeviceList {
public:
    DeviceList() = default;
    // Keeps the known names of `names`, first occurrence only, in order.
    explicit DeviceList(const std::vector<std::string>& names);

    int size() const { return static_cast<int>(names_.size()); }
    bool empty() const { return names_.empty(); }
    bool valid_index(int index) const { return index >= 0 && index < size(); }
    // Name of entry `index`; precondition: valid_index(index).
    const std::string& name(int index) const { return names_[static_cast<std::size_t>(index)]; }
    const std::vector<std::string>& names() const { return names_; }
    // Position of exactly `name`, or -1.
    int index_of(std::string_view name) const;

private:
    std::vector<std::string> names_;
};

// Entry whose name the text gives, after upper-casing a to z: the entry itself; "26M08" also after
// "TRV" or "ZANTRV"; entries beginning with "WXS" also after "ZAN"; every other entry also after
// "ZANKMR". First match in list order; -1 when none.
int find_device_name(const DeviceList& list, std::string_view text);

// Device table code of a device list name: the row the name is the model number (or model name) of.
std::optional<std::uint16_t> device_code_of_name(std::string_view name);

}  // namespace torvex::shell
