// The facts derived from a row of the device table.
#include "catalog/device_facts.h"

#include <cctype>

#include "catalog/text_case.h"

namespace torvex {

// Derives family, map layout and identification facts from a table row or its device code. The
// family decides where the UES sits and whether the map's fuse count includes it, while the
// user-code part overrides only the width. A code that is neither zanWXS nor zanTRV counts as
// zanKMR, even one that is not in the table.
DeviceFamily family_of_code(std::uint16_t code) {
    if (code == 112 || code == 113 || code == 114) return DeviceFamily::wxs;
    if (code == kTrvDeviceCode) return DeviceFamily::trv;
    return DeviceFamily::kmr;
}

bool is_6320x(const DeviceEntry& entry) {
    return equal_ignoring_case(entry.model_name, "zanKMR6320x");
}

// For the 26M08 this is 5828 + 64 = 5892, so its last UES fuse, 5891, is also the last of the map.
std::uint32_t jedec_fuse_count(const DeviceEntry& device) {
    return is_trv_code(device.device_code) ? device.fuse_count + device.ues_bits : device.fuse_count;
}

std::uint32_t ues_first_fuse(const DeviceEntry& device) {
    if (is_wxs_code(device.device_code)) return static_cast<std::uint32_t>(device.rows - 1) * device.row_bits;
    return device.fuse_count;
}

std::uint32_t ues_field_bits(const DeviceEntry& device) {
    return is_user_code_part(device) ? std::uint32_t{kUserCodeBits} : device.ues_bits;
}

// These cases repeat the zanWXS codes of family_of_code; a new code must go into both.
int wxs_pin_count(std::uint16_t code) {
    switch (code) {
        case 112: return 20;
        case 113: return 24;
        case 114: return 28;
        default: return 0;
    }
}

// "0B51" goes 0, 11, 181, 2897. Characters are not checked, so the text must be pure hexadecimal,
// and beyond eight digits the leading ones are shifted out of the 32 bits.
std::uint32_t id_value(const DeviceEntry& entry) {
    std::uint32_t value = 0;
    for (char c : entry.id_text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace torvex
