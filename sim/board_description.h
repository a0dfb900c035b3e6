// What a simulated board holds, as a board file describes it: the cable and power, the chain of devices
// (position 1 first) with their fuse images, security fuses and flags, and the faults to inject.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/device_table.h"

namespace torvex::sim {

inline constexpr int kMaxBoardDevices = 100;

enum class ChainOperation { isp, jtag };

// What the cable-sense loop (data bit 6 to status bit 5) does.
enum class CableSense { looped, inverted, absent, stuck_low, stuck_high };

// What a line nobody drives reads as (SDO without power, or beyond a device that does not answer).
enum class FloatLevel { low, high, noise };

struct DeviceDescription {
    int table_row = 0;                // row of the device table
    std::vector<std::uint8_t> fuses;  // one byte per fuse, 1 = erased, 0 = programmed; see fuse_image_size
    bool security = false;
    bool non_isp = false;                   // not in-system-programmable: answers its ID text as its signature
    bool no_answer = false;                 // dead device: ignores the clock, its SDO floats
    std::vector<std::uint32_t> weak_fuses;  // programmed fuses that read erased at the high read level
    std::vector<std::uint32_t> dead_fuses;  // fuses that do not take: they stay erased whatever is programmed
    std::optional<int> version;             // 0-15: the version field (bits 28-31) of the ID it answers
    std::vector<std::string> events;        // what earlier runs recorded (short pulses, ...)
};

struct BoardDescription {
    std::vector<std::string> comments;  // the comment lines at the top of the file, kept when it is saved
    int lpt = 1;                        // the port the cable is plugged into (1..3)
    ChainOperation operation = ChainOperation::isp;
    CableSense cable = CableSense::looped;
    bool power = true;
    std::optional<std::uint64_t> power_lost_after_clock;  // power drops after this many SCLK rising edges
    FloatLevel sdo_float = FloatLevel::high;
    std::optional<int> sdo_stuck;     // 0 or 1: SDO reads this level whatever the chain does
    bool ispen_stuck = false;         // the ISPEN (TRST) net held high: every device out of ISP mode
    bool sdi_open = false;            // the cable's SDI does not reach the first device, which samples a float
    bool sdo_open = false;            // the last device's SDO does not reach the cable, which reads a float
    std::uint32_t sdo_settle_us = 0;  // SDO shows the level from before a rising SCLK edge this long after it
    std::vector<DeviceDescription> devices;
};

// Fuses a device holds: its JEDEC fuse map, followed (zanKMR and zanTRV) by its UES or user code, so that
// the fuse numbers of the whole image are those of the device's JEDEC file.
std::size_t fuse_image_size(int table_row);

// First fuse of the UES (or the 32-bit user code of the part with an IEEE 1149.1 identification register)
// and its length in bits; UES bit j is fuse (ues_first_fuse + j).
std::size_t ues_first_fuse(int table_row);
std::size_t ues_length(int table_row);

// A device of that row, erased.
DeviceDescription erased_device(int table_row);

// The UES in hexadecimal as fuse files and the UES commands write it: four UES fuses per digit, the first
// UES fuse the most significant bit of the first digit (digits = ceil(bits / 4)).
std::string ues_hex(const DeviceDescription& device);

// JEDEC fuse checksum (low 16 bits) of the fuses a checksum run reads: the fuse map, and for the zanTRV
// part also its UES row.
std::uint16_t fuse_checksum(const DeviceDescription& device);

}  // namespace torvex::sim
