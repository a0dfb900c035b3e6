// Fuse-image geometry of each device row, the UES view of an image and its fuse checksum.
#include "sim/board_description.h"

#include <algorithm>

#include "catalog/device_facts.h"

namespace torvex::sim {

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

// Fuse n weighs 2^(n mod 8): the fuses are read as 8-bit words, fuse 8k + j being bit j of word k, and the
// words added. A fuse the image does not hold counts as programmed (0).
std::uint16_t fuse_checksum(const DeviceDescription& device) {
    const std::size_t count =
        std::min<std::size_t>(jedec_fuse_count(device_row(device.table_row)), device.fuses.size());
    std::uint32_t sum = 0;
    for (std::size_t n = 0; n < count; ++n)
        if (device.fuses[n] != 0) sum += 1u << (n % 8);
    return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

}  // namespace torvex::sim
