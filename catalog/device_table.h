// The built-in device table: everything the tools know about a kind of device, keyed by device code, and
// looking a row up by code or by model name (catalog/device_facts.h derives the rest from a row).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace torvex {

struct DeviceEntry {
    std::uint16_t device_code;       // 8-bit ISP scan code, or 0x1000 and above for rows assigned otherwise
    std::string_view model_name;     // at most 12 characters
    std::string_view id_text;        // hexadecimal text of the identification value
    std::uint16_t id_bits;           // significant bits of the identification value
    std::uint16_t program_pulse_ms;  // the least time a program action must be held
    std::uint16_t erase_pulse_ms;
    std::uint16_t verify_pulse_ms;
    std::uint16_t rows;      // array rows (zanKMR: addresses 1..rows, each with an even and an odd half)
    std::uint16_t row_bits;  // fuses of one data shift (zanKMR: one half-row; zanKMR6320X: the whole row)
    // The family parameters. zanKMR: the rows at addresses 1, P1 + 1 and P1 + P2 + 1 are always programmed.
    // zanTRV: P3 architecture bits follow the array. zanWXS: P2 x row bits fuses are the main array, the
    // UES follows, then P1 architecture rows of P3 fuses.
    std::uint16_t p1;
    std::uint16_t p2;
    std::uint16_t p3;
    std::array<std::uint16_t, 5> spare;
    std::uint32_t fuse_count;    // the map (zanTRV: array and architecture, not its UES row; zanWXS: all)
    std::uint16_t ues_bits;      // UES length (the user-code part holds a 32-bit user code in its place)
    std::uint16_t address_bits;  // zanKMR: the one-hot address register; zanTRV, zanWXS: appended bits
};

inline constexpr int kDeviceTableRows = 26;

// Device codes with a meaning of their own.
inline constexpr std::uint16_t kUnknownDeviceCode = 255;    // row 0: what an all-ones scan code selects
inline constexpr std::uint16_t kJtagIdDeviceCode = 0x1000;  // part with an IEEE 1149.1 identification register
inline constexpr std::uint16_t kJtagIdDeviceCodeAlt = 0x1001;
inline constexpr std::uint16_t kBypassPlaceholderCode = 0x1002;  // JTAG device in bypass, ISP code not yet read
inline constexpr std::uint16_t kTrvDeviceCode = 8;

// The built-in, read-only table of every kind of device, rows 0..25 in order.
using DeviceTable = std::span<const DeviceEntry, kDeviceTableRows>;
DeviceTable device_table();

// Row `row` (0..25); precondition: the row exists.
const DeviceEntry& device_row(int row);

// First row whose device code equals `code`, searching rows 0, 1, 2, ...; nullopt when no row has it.
std::optional<int> find_device_row(std::uint16_t code);

// The row a person names by model name or model number ("zanKMR4210", "4210"), letters in any case. Rows
// without a fuse map of their own (the unknown device, the foreign and placeholder rows) are never named.
std::optional<int> find_row_by_model(std::string_view name);

// The model number the shell's device list knows a code by ("4210", "26M08", "WXS07", "5110QN", ...);
// nullopt for codes the list never offers.
std::optional<std::string_view> model_number_of_code(std::uint16_t code);

}  // namespace torvex
