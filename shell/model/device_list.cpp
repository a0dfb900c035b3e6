// The device list and the device-name lookup.
#include "shell/model/device_list.h"

#include <algorithm>

#include "catalog/device_table.h"
#include "shell/model/operation_code.h"

namespace torvex::shell {

// Turns free text into a position in a fixed list of device names. The constructor drops names
// that are unknown or that index_of already finds, so positions are unique and follow the input
// order. find_device_name searches that list, while device_code_of_name goes straight to the
// device table and needs no list.
bool is_known_device_name(std::string_view name) {
    return std::find(kKnownDeviceNames.begin(), kKnownDeviceNames.end(), name) != kKnownDeviceNames.end();
}

DeviceList::DeviceList(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (is_known_device_name(name) && index_of(name) < 0) names_.push_back(name);
}

int DeviceList::index_of(std::string_view name) const {
    for (int i = 0; i < size(); ++i)
        if (names_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

namespace {

// The prefixes a file may put before entry `entry`.
std::array<std::string_view, 2> accepted_prefixes(std::string_view entry) {
    if (entry == "26M08") return {"TRV", "ZANTRV"};
    if (entry.starts_with("WXS")) return {"ZAN", ""};
    return {"ZANKMR", ""};
}

}  // namespace

int find_device_name(const DeviceList& list, std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), ascii_upper);
    const std::string_view wanted(upper);
    for (int i = 0; i < list.size(); ++i) {
        const std::string& entry = list.name(i);
        if (wanted == entry) return i;
        for (std::string_view prefix : accepted_prefixes(entry)) {
            // An empty prefix only fills the second array slot; the bare name was already compared
            // above.
            if (prefix.empty()) continue;
            // The size test makes prefix and entry meet exactly: "ZANKMR4210X" has 11 characters,
            // so it fails for "4210" (6 + 4) and matches "4210X" (6 + 5).
            if (wanted.size() == prefix.size() + entry.size() && wanted.starts_with(prefix) && wanted.ends_with(entry))
                return i;
        }
    }
    return -1;
}

std::optional<std::uint16_t> device_code_of_name(std::string_view name) {
    const std::optional<int> row = find_row_by_model(name);
    if (!row) return std::nullopt;
    return device_row(*row).device_code;
}

}  // namespace torvex::shell
