// The simulated board: a download cable on one parallel port, board power, and a chain of device models
// that answer the levels written to the data register through the status register, in virtual time.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_lock.h"
#include "port/port_io.h"
#include "sim/board_description.h"

namespace torvex::sim {

// A board file that cannot be used: "FILE:LINE: REASON" (line 0 when the fault is not on one line).
struct BoardFileError {
    std::string file;
    int line = 0;
    std::string reason;
    std::string text() const;
};

// Virtual time each port access costs, so that the time a device sees approximates a real cable.
inline constexpr std::uint64_t kPortAccessCostUs = 1;

enum class BoardEventKind { short_program_pulse, short_erase_pulse, power_lost, programming_ignored };

struct BoardEvent {
    std::uint64_t time_us = 0;
    int position = 0;  // chain position (1 = first device), 0 for the board itself
    BoardEventKind kind{};
    std::string text;  // e.g. "program pulse 39 ms of 40 ms: nothing programmed"
};

class Chain;

// How a clock edge reaches the devices: `joined` shifts the registers in series of a steady edge (one
// that changes no device's state) as one register; `per_device` steps every device on every edge, the
// reference the joined stepping is tested against.
enum class ChainStepping { joined, per_device };

class SimulatedBoard : public PortIo, public Clock {
public:
    explicit SimulatedBoard(BoardDescription description, ChainStepping stepping = ChainStepping::joined);
    ~SimulatedBoard() override;
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;
    std::uint32_t now_ms() override;
    void wait_ms(std::uint32_t ms) override;
    void pass_time_us(std::uint64_t us) { time_us_ += us; }

    std::uint64_t virtual_time_us() const { return time_us_; }
    std::uint64_t clocks() const { return clocks_; }  // SCLK rising edges seen on the board's port
    std::span<const BoardEvent> events() const { return events_; }
    int device_count() const;
    // Where the device at chain position `position` (1 = first) stands: "idle", "shift", "execute", or
    // the IEEE 1149.1 name of its TAP state ("Run-Test/Idle", ...).
    std::string_view device_state(int position) const;
    bool powered() const { return powered_; }
    // The zanKMR half-rows the device at `position` committed a program pulse to, in order, as
    // 2 x (address - 1) + (1 for the odd half): what the tests see of which rows a routine programs.
    const std::vector<std::uint32_t>& programmed_halves(int position) const;

    // The board as it stands now (fuses, security, events of this run added), ready to be saved.
    BoardDescription description() const;

    // Where the board file came from (empty for a board built in memory).
    const std::filesystem::path& file() const { return file_; }
    void set_file(std::filesystem::path file) { file_ = std::move(file); }

private:
    std::uint8_t status_byte();
    std::uint8_t floating_level();       // what an undriven line reads
    std::uint8_t chain_sdo();            // SDO of the last device for the levels written now
    std::uint8_t sdo_level();            // the level on the cable's SDO line now
    bool held(std::uint8_t data) const;  // the devices see ISPEN high
    void drop_power();

    BoardDescription setup_;  // everything but the device state, which the chain holds
    std::unique_ptr<Chain> chain_;
    std::filesystem::path file_;
    std::uint64_t time_us_ = 0;
    std::uint64_t clocks_ = 0;
    std::uint8_t data_ = 0;                 // last value written to the data register
    std::optional<std::uint8_t> held_sdo_;  // a JTAG chain's TDO while TCK is high
    bool powered_ = true;
    std::uint32_t noise_ = 0x2545F491u;
    std::uint64_t last_edge_us_ = 0;      // the last rising SCLK edge (sdo-settle)
    std::uint8_t level_before_edge_ = 0;  // SDO just before it
    bool edge_seen_ = false;
    std::vector<BoardEvent> events_;
};

std::expected<std::unique_ptr<SimulatedBoard>, BoardFileError> load_board_file(const std::filesystem::path& path);
std::expected<std::unique_ptr<SimulatedBoard>, BoardFileError> parse_board(std::istream& in,
                                                                           std::string_view file_name);
// Writes the board's present state to `path` through a temporary file beside it, renamed into place.
// `keep_locked`, when this program holds the board file locked and goes on working on it: the lock moves
// to the saved file (files::FileReplacement::commit).
std::expected<void, std::string> save_board_file(const SimulatedBoard& board, const std::filesystem::path& path,
                                                 files::FileLock* keep_locked = nullptr);

}  // namespace torvex::sim
