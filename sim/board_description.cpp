// Fuse-image geometry of each device row, the UES view of an image, its fuse checksum and model names.
#include "sim/board_description.h"

#include <algorithm>
#include <cctype>

#include "engine/device_table.h"

namespace torvex::sim {

namespace {

bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Rows that describe no device a board can carry: the unknown-code row, the foreign ASIC rows and the
// placeholder the JTAG scan gives a device in bypass.
bool board_can_hold(int row) {
    const DeviceEntry& entry = device_row(row);
    return entry.device_code != kUnknownDeviceCode && entry.device_code != kBypassPlaceholderCode &&
           entry.device_code != 0x2000 && entry.device_code != 0x3000;
}

}  // namespace

std::size_t ues_first_fuse(int table_row) {
    const DeviceEntry& entry = device_row(table_row);
    switch (family_of_code(entry.device_code)) {
        case DeviceFamily::wxs: return static_cast<std::size_t>(entry.p2) * entry.row_bits;  // rows 11 and 12
        case DeviceFamily::trv:                                                               // after the map
        case DeviceFamily::kmr: return entry.fuse_count;
    }
    return entry.fuse_count;
}

std::size_t ues_length(int table_row) {
    const DeviceEntry& entry = device_row(table_row);
    if (entry.device_code == kJtagIdDeviceCode) return 32;  // the user code
    return entry.ues_bits;
}

std::size_t fuse_image_size(int table_row) {
    const DeviceEntry& entry = device_row(table_row);
    if (is_wxs_code(entry.device_code)) return entry.fuse_count;  // its UES lies inside the map
    return entry.fuse_count + ues_length(table_row);
}

DeviceDescription erased_device(int table_row) {
    DeviceDescription device;
    device.table_row = table_row;
    device.fuses.assign(fuse_image_size(table_row), 1);
    return device;
}

std::string ues_hex(const DeviceDescription& device) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t first = ues_first_fuse(device.table_row);
    const std::size_t bits = ues_length(device.table_row);
    const std::size_t digits = (bits + 3) / 4;
    std::string text(digits, '0');
    for (std::size_t j = 0; j < bits; ++j) {
        if (first + j < device.fuses.size() && device.fuses[first + j] != 0) {
            char& c = text[digits - 1 - j / 4];
            const int value = static_cast<int>(std::string_view(kDigits).find(c)) | (1 << (j % 4));
            c = kDigits[value];
        }
    }
    return text;
}

std::uint16_t fuse_checksum(const DeviceDescription& device) {
    const DeviceEntry& entry = device_row(device.table_row);
    std::size_t count = entry.fuse_count;
    if (is_trv_code(entry.device_code)) count += entry.ues_bits;
    count = std::min(count, device.fuses.size());
    std::uint32_t sum = 0;
    for (std::size_t n = 0; n < count; ++n)
        if (device.fuses[n] != 0) sum += 1u << (n % 8);
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::optional<int> board_model_row(std::string_view name) {
    for (int row = 0; row < kDeviceTableRows; ++row) {
        if (!board_can_hold(row)) continue;
        const DeviceEntry& entry = device_row(row);
        if (same_text(name, entry.model_name)) return row;
        const auto number = model_number_of_code(entry.device_code);
        if (number && same_text(name, *number)) return row;
    }
    return std::nullopt;
}

}  // namespace torvex::sim
