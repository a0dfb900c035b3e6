// A simulated FT232H in MPSSE mode in front of the simulated board: it parses the command bytes a host
// writes (its own opcode table, nothing shared with the encoder), drives the board's lines edge by edge,
// and answers through a receive FIFO of the chip's size. What a host can get wrong shows as it would on
// the chip:
//  * an opcode it does not know is answered 0xFA and the opcode, and the parsing goes on after it;
//  * a read of n < 8 bits comes back in the top n bits of its byte, the rest whatever the shift register
//    held before;
//  * answers reach the host at a 0x87 (send immediate), else only once the latency timer runs out;
//  * a command whose answer does not fit the FIFO waits until the host reads; when the commands waiting
//    behind it outgrow the chip's command buffer, the USB write can never finish: the write fails, saying
//    so, where a real chip would hang the host.
// A command runs once its whole answer fits the FIFO (stricter than the chip, which runs a long shift
// byte by byte). The adapter is wired as a bare FT232H: ADBUS0 TCK to SCLK, ADBUS1 TDI to SDI, ADBUS2
// TDO from SDO, ADBUS3 TMS to MODE; on an ISP board ADBUS4 is nISPEN (the board's ISPEN line), on a JTAG
// board ADBUS5 is nTRST (low holds every TAP in Test-Logic-Reset: the board's ISPEN line high). A pin
// that is no output leaves nISPEN and nTRST pulled up (released) and the other lines pulled down. TDI is
// put out on the falling edge of TCK, TDO read at the rising one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "port/ftdi_layout.h"
#include "port/mpsse_link.h"
#include "sim/simulated_board.h"

namespace torvex::sim {

// The TCK period the simulated chip runs at: a cycle is three port accesses of the board (TDO read, TCK
// high, TCK low with the next bit out), each kPortAccessCostUs of the board's time.
inline constexpr std::uint32_t kFt232hTckPeriodNs = 3 * static_cast<std::uint32_t>(kPortAccessCostUs) * 1000;

// Faults of a chip that lies, counted by answer (the bytes one 0x87 sends; 0 = the first).
struct Ft232hFaults {
    std::optional<std::size_t> flip_tdo_from{};  // from this answer on, every TDO bit read is flipped
    std::optional<std::size_t> flip_pin_from{};  // from this answer on, pin reads show TCK flipped
    std::optional<std::size_t> short_answer{};  // the first answer of two bytes or more from this one on loses its last
    std::optional<std::size_t> late_answer{};   // this answer comes 10 s late
};

// "flip-tdo:N", "flip-pin:N", "short:N", "late:N", several joined by commas; "" for none.
std::expected<Ft232hFaults, std::string> parse_ft232h_faults(std::string_view text);

struct Ft232hOptions {
    std::size_t receive_fifo_bytes = 1024;
    std::size_t command_buffer_bytes = 1024;  // commands the chip takes ahead of running them
    std::uint64_t round_trip_us = 0;          // board time each answer costs (a USB write and read)
    std::uint32_t latency_ms = 16;            // answers without 0x87 wait this long
    Ft232hFaults faults{};
};

struct Ft232hCounts {
    std::uint64_t clocks = 0;         // TCK rising edges put on the board
    std::uint64_t answers = 0;        // 0x87 sends with bytes in them
    std::uint64_t bad_commands = 0;   // answered 0xFA
    std::size_t most_unread = 0;      // the most answer bytes the FIFO held
    std::uint64_t command_bytes = 0;  // written by the host
};

class SimulatedFt232h final : public MpsseLink {
public:
    SimulatedFt232h(SimulatedBoard& board, Ft232hOptions options = {});

    std::expected<void, std::string> write(std::span<const std::uint8_t> bytes) override;
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> into, int wait_ms) override;
    std::string name() const override { return "simulated FT232H"; }

    const Ft232hCounts& counts() const { return counts_; }
    bool hung() const { return !hung_.empty(); }

private:
    struct Command {
        std::size_t length = 0;   // bytes, 0 while more are needed
        std::size_t answers = 0;  // answer bytes it puts in the FIFO
    };
    Command measure(std::size_t at) const;
    void run();  // every whole command whose answer fits the FIFO
    void execute(std::size_t at);
    void shift(std::uint8_t op, std::size_t at);
    // One TCK cycle with these levels at its rising edge, the next cycle's put out at its falling one;
    // TDO as read at the rising edge.
    bool clock(bool tms, bool tdi, bool next_tms, bool next_tdi);
    void answer(std::uint8_t byte, std::uint8_t tdo_bits);  // tdo_bits: the bits that hold TDO levels
    void pin_answer(std::uint8_t byte);
    void send_immediate();
    void drive();  // the board's data register from the pins
    bool line(std::uint16_t pin, bool floating) const;
    bool tdo();

    SimulatedBoard& board_;
    Ft232hOptions options_;
    std::uint16_t data_port_, status_port_;
    std::uint16_t value_ = 0, direction_ = 0;  // ADBUS low byte, ACBUS high byte
    std::uint8_t shift_register_ = 0;
    bool loopback_ = false;
    bool jtag_board_;
    std::uint8_t board_data_ = 0xFF;
    std::vector<std::uint8_t> input_;
    std::size_t at_ = 0;                 // the first byte of input_ not yet run
    std::deque<std::uint8_t> fifo_;      // answers not yet read
    std::size_t sendable_ = 0;           // of them, those the chip has sent
    std::size_t answer_start_ = 0;       // fifo_ size when the answer being built began
    std::optional<std::uint64_t> late_;  // board time the held answer goes out
    std::size_t late_bytes_ = 0;
    std::uint64_t answer_index_ = 0;
    bool shortened_ = false;
    std::string hung_;
    Ft232hCounts counts_;
};

}  // namespace torvex::sim
