// The UES as text: hexadecimal digits or ASCII characters over the UES fuses of a map.
#pragma once

#include <string>
#include <string_view>

#include "catalog/device_facts.h"
#include "catalog/device_table.h"
#include "jedec/fuse_buffer.h"

namespace torvex {

// Hexadecimal: four UES fuses per digit ("0"-"9", "A"-"F"). ASCII: eight per character, a byte outside
// 32..126 shown as ".". In both the first UES fuse is the most significant bit of the first digit.
enum class UesForm { hex, ascii };

// The UES of `device`'s map (device.ues_bits fuses from ues_first_fuse(device)).
std::string ues_text(const DeviceEntry& device, const FuseBuffer& fuses, UesForm form);

// Puts a UES text into the map at the device's UES position. Hexadecimal: up to ues_bits / 4 digits, a
// character that is no hexadecimal digit storing 1111. ASCII: up to ues_bits / 8 characters, a character
// below 32 or from 127 up storing all ones for a zanKMR part and all zeros otherwise. Fuses past the text
// keep their values.
void store_ues_text(const DeviceEntry& device, FuseBuffer& fuses, std::string_view text, UesForm form);

}  // namespace torvex
