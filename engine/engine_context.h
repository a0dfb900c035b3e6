// The engine's state record: the selected port, the last chain scan, the state walk, and what the last
// fuse file and device operation left behind. One record per Engine; nothing here is process-wide.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace torvex {

inline constexpr int kMaxChainLength = 60;
inline constexpr std::size_t kWorkBufferBytes = 39761;  // each of the three per-call work buffers
inline constexpr std::int16_t kNoFileDeviceRow = -2;
inline constexpr std::int16_t kNoFileSecurity = -2;

// DeviceTable row of each device of the last scan, counted from the SDO end (see chain_map below).
using ChainMap = std::array<std::int8_t, kMaxChainLength>;

// Where the chain's state machine stands. In an ISP chain only a step count (1 shift, 2 execute);
// in a JTAG chain it decides the TMS sequence of the next state move.
using TapState = std::int16_t;
namespace tap {
inline constexpr TapState kUnknown = -2;  // start of every operation
inline constexpr TapState kExit1Ir = -1;  // JTAG: instruction shifted, next step goes to Run-Test/Idle
inline constexpr TapState kIdle = 0;      // JTAG: Run-Test/Idle (the execute state)
inline constexpr TapState kShiftIr = 1;   // ISP: shift state; JTAG: Shift-IR path
inline constexpr TapState kShiftDr = 2;   // ISP: execute state; JTAG: Shift-DR path
}  // namespace tap

// Operation numbers of dl_win_down. 7, 8 and everything above 18 are not operations.
enum class EngineOp : int {
    program_and_verify = 0,
    verify = 1,
    checksum = 2,
    read_and_save = 3,
    erase = 4,
    no_operation = 5,
    check_file = 6,
    release = 9,
    read_file_ues = 10,
    write_file_ues = 11,
    read_chip_ues = 12,
    stream_build = 13,
    stream_run = 14,
    stream_discard = 15,
    stream_save = 16,
    stream_load = 17,
    stream_verify = 18,
};

struct EngineContext {
    // Selected parallel port; no port = data 0, status 1, LPT number 0.
    std::uint16_t status_port = 1;
    std::uint16_t data_port = 0;
    std::int16_t lpt_number = 0;

    // Last chain scan. ChainMap[k] is the table row of the k-th device read out from the SDO end, so
    // chain position p (1 = the device the cable's SDI drives) is ChainMap[chain_length - p].
    std::int16_t chain_length = 0;
    ChainMap chain_map{};
    std::int16_t current_position = 0;
    std::int16_t jtag_flag = 0;
    TapState tap_state = tap::kUnknown;

    std::int16_t read_protect = 0;                 // 1: the last security-fuse test found the fuse set
    std::int16_t file_security = kNoFileSecurity;  // G field of the last fuse file read
    std::uint32_t checksum = 0;                    // full 32-bit fuse checksum of the last checksum operation
    std::int16_t ues_hex = 0;                      // 1: UES texts are hexadecimal digits, 0: ASCII characters
    std::string failing_chip_text;                 // "Chip(s) #1,3 and more", filled by the stream operations
    std::vector<int> failing_chips;                // the chip numbers the text lists
    bool more_failing_chips = false;               // the text ends "and more"
    std::int16_t stream_loaded = 0;

    // What the last fuse file read found.
    std::int16_t pin_count = 0;
    std::uint8_t ues_present = 0;
    std::int16_t file_device_row = kNoFileDeviceRow;
    std::int16_t fuse_data_read = 0;

    // File fuse number of the first fuse the last verify read differently (-1: none differed).
    std::int64_t first_mismatch_fuse = -1;

    // Normally 1; 0 while the 32-bit user code of the part with an IEEE 1149.1 ID register is moved.
    std::int16_t user_code_mode = 1;
};

}  // namespace torvex
