// Fuse-image geometry of each device row, the UES view of an image, its fuse checksum and model names.
#include "sim/board_description.h"

#include <algorithm>
#include <cctype>

#include "engine/device_table.h"
#include "engine/jedec/fuse_buffer.h"
#include "engine/jedec/fuse_layout.h"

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
    return torvex::ues_first_fuse(device_row(table_row));
}

std::size_t ues_length(int table_row) {
    return ues_field_bits(device_row(table_row));
}

std::size_t fuse_image_size(int table_row) {
    const std::size_t ues_end = ues_first_fuse(table_row) + ues_length(table_row);
    return std::max<std::size_t>(jedec_fuse_count(device_row(table_row)), ues_end);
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
    std::string text;
    for (std::size_t j = 0; j < bits; j += 4) {
        int digit = 0;
        for (std::size_t k = j; k < j + 4; ++k) {
            const bool one = k >= bits || first + k >= device.fuses.size() || device.fuses[first + k] != 0;
            digit = (digit << 1) | (one ? 1 : 0);
        }
        text += kDigits[digit];
    }
    return text;
}

std::uint16_t fuse_checksum(const DeviceDescription& device) {
    FuseBuffer buffer;
    const std::size_t count = std::min<std::size_t>(device.fuses.size(), kFuseCapacity);
    for (std::size_t n = 0; n < count; ++n) buffer.set(static_cast<std::uint32_t>(n), device.fuses[n] != 0);
    return static_cast<std::uint16_t>(checksum(device_row(device.table_row), buffer) & 0xFFFFu);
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
