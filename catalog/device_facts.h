// What follows from a row of the device table: its family, the parts with a layout of their own, the fuse
// count of its map, where its UES sits and how wide it is, its package pins and its identification value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "catalog/device_table.h"

namespace torvex {

enum class DeviceFamily { kmr, trv, wxs };

DeviceFamily family_of_code(std::uint16_t code);
inline bool is_wxs_code(std::uint16_t code) {
    return family_of_code(code) == DeviceFamily::wxs;
}
inline bool is_trv_code(std::uint16_t code) {
    return family_of_code(code) == DeviceFamily::trv;
}
inline bool is_kmr_code(std::uint16_t code) {
    return family_of_code(code) == DeviceFamily::kmr;
}

// The row whose rows are shifted in one piece, with no odd-column pass (model name "zanKMR6320x", any case).
bool is_6320x(const DeviceEntry& entry);

// The part with an IEEE 1149.1 identification register whose UES is a 32-bit user code (code 0x1000).
inline bool is_user_code_part(const DeviceEntry& entry) {
    return entry.device_code == kJtagIdDeviceCode;
}

// Bits of the user code the user-code part holds in place of a UES.
inline constexpr int kUserCodeBits = 32;

// Fuses of the device's whole map as its fuse files count them (the QF value): the fuse count, plus the
// UES bits for the zanTRV part, whose UES row is part of its map.
std::uint32_t jedec_fuse_count(const DeviceEntry& device);

// First fuse of the UES in the device's map: after the array for zanKMR and zanTRV parts, inside the
// array ((rows - 1) x row bits, fuse 121) for zanWXS parts.
std::uint32_t ues_first_fuse(const DeviceEntry& device);

// UES bits of the device's map: the 32-bit user code for the user-code part, else the row's UES bits.
std::uint32_t ues_field_bits(const DeviceEntry& device);

// Package pins of a zanWXS part: 20, 24, 28 for codes 112, 113, 114; 0 for every other code.
int wxs_pin_count(std::uint16_t code);

// The identification value of a row's ID text, read as hexadecimal (0 for an empty text).
std::uint32_t id_value(const DeviceEntry& entry);

}  // namespace torvex
