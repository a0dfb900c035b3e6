// The engine's queued line changes and samples as MPSSE commands, and the chip's answers back as the
// samples' status bytes. Pure: bytes in, bytes out; the cable (port/ftdi_cable.h) puts them on the USB.
//
// How the engine's writes map to the chip (JTAG form: TDI out on the falling edge of TCK, TDO read on
// the rising one, LSB first, TCK idle low):
//  * Only rising SCLK edges clock the chain, so a clock is a rising edge with the MODE and SDI levels
//    of its write. Clocks with MODE at the level TMS holds go out as data commands (0x19/0x39 bytes,
//    0x1B/0x3B bits); clocks that change TMS as TMS commands (0x4B/0x6B, at most 7 bits, every bit with
//    the TDI level of bit 7), one command per TDI level.
//  * A sample is read at the rising edge of the next clock (the level before it: what the engine
//    sees with SCLK low) when that clock comes with the levels the sample was taken at, or on a JTAG
//    chain whatever they are (port/cable.h). Otherwise (an ISP chain whose levels change first, no clock
//    before the flush, a sample with SCLK high) it is a pin read (0x81) with the pins set (0x80) to the
//    levels the engine had written there, so that SDO is read as it stood.
//  * ISPEN and the layout's signals are GPIO levels (0x80 low byte, 0x82 high byte): on an ISP chain
//    ISPEN low asserts ispEN, on a JTAG chain ISPEN high asserts TRST; the buffer enable is asserted
//    from the setup on, the LED while ISPEN is low (an operation under way), SRST never.
//  * Commands are cut into transfers whose answers fit the receive FIFO; every transfer with answers
//    ends with 0x87 (send immediate). A transfer is written, its answers read whole, then the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "port/ftdi_layout.h"
#include "port/wire_levels.h"

namespace torvex {

namespace mpsse {
inline constexpr std::uint8_t kSetLow = 0x80;   // ADBUS value, direction
inline constexpr std::uint8_t kReadLow = 0x81;  // answers ADBUS levels
inline constexpr std::uint8_t kSetHigh = 0x82;  // ACBUS value, direction
inline constexpr std::uint8_t kSendImmediate = 0x87;
inline constexpr std::uint8_t kBytesOut = 0x19;  // TDI bytes, LSB first, out on the falling edge
inline constexpr std::uint8_t kBitsOut = 0x1B;
inline constexpr std::uint8_t kBytesInOut = 0x39;  // ... and TDO read on the rising edge
inline constexpr std::uint8_t kBitsInOut = 0x3B;
inline constexpr std::uint8_t kTmsOut = 0x4B;  // TMS bits 0..6, TDI level in bit 7
inline constexpr std::uint8_t kTmsInOut = 0x6B;
inline constexpr std::uint8_t kDivideBy5Off = 0x8A;  // 60 MHz base clock
inline constexpr std::uint8_t kAdaptiveOff = 0x97;
inline constexpr std::uint8_t kThreePhaseOff = 0x8D;
inline constexpr std::uint8_t kLoopbackOff = 0x85;
inline constexpr std::uint8_t kSetDivisor = 0x86;  // TCK = 30 MHz / (1 + divisor)
inline constexpr std::uint8_t kBadCommand = 0xFA;  // the chip's answer to an opcode it does not know
inline constexpr std::uint8_t kSyncProbe = 0xAA;   // an opcode no chip knows: answered 0xFA 0xAA
inline constexpr std::size_t kMaxShiftBytes = 65536;
}  // namespace mpsse

// One answer bit given to a sample: bit `bit` of answer byte `byte` of its transfer is SDO.
struct MpsseRead {
    std::uint32_t byte = 0;
    std::uint8_t bit = 0;
    std::uint32_t sample = 0;
};

// A pin read's output pins must read back as driven: (answer & mask) == expect.
struct MpssePinCheck {
    std::uint32_t byte = 0;
    std::uint8_t mask = 0;
    std::uint8_t expect = 0;
};

struct MpsseTransfer {
    std::vector<std::uint8_t> commands;
    std::uint32_t answer_bytes = 0;
    std::vector<MpsseRead> reads;
    std::vector<MpssePinCheck> checks;
};

struct MpsseCounts {
    std::uint64_t clocks = 0;      // rising SCLK edges the engine wrote
    std::uint64_t pin_reads = 0;   // samples answered by 0x81
    std::uint64_t edge_reads = 0;  // samples answered by the TDO of a clock
};

class MpsseEncoder {
public:
    explicit MpsseEncoder(const FtdiLayout& layout);

    // The chip from reset to the JTAG form at TCK = 30 MHz / (1 + divisor), the pins at the layout's
    // levels with the board left alone (the engine's first levels).
    std::vector<std::uint8_t> setup_commands(std::uint16_t divisor);
    void chain_is_jtag(bool jtag);

    void write(std::uint16_t address, std::uint8_t value);
    // The sample's number since the last restart().
    std::size_t sample(std::uint16_t address);
    // Everything queued becomes transfers, the pins left at the engine's levels.
    void end_queue();
    // end_queue(), then a pin read in a transfer of its own: once it is answered, the chip has run
    // every command before it.
    void barrier();

    // Transfers cut from the queue, oldest first (complete ones appear as the queue grows).
    bool has_transfer() const { return !ready_.empty(); }
    MpsseTransfer take_transfer();
    // Gives the transfer's answer bits to their samples; an answer that cannot be the chip's (an output
    // pin that reads otherwise than driven, a wrong length) is an error in one line.
    std::expected<void, std::string> decode(const MpsseTransfer& transfer, std::span<const std::uint8_t> answer);

    // The status byte of every sample since the last restart(): WireLevels' bits, SDO as decoded.
    std::span<const std::uint8_t> statuses() const { return statuses_; }
    // After the cable failed: nothing more is encoded, and every status, those to come too, reads 0.
    void stop();
    // A new count of samples (after the engine took a flush's answers).
    void restart() { statuses_.clear(); }
    const MpsseCounts& counts() const { return counts_; }

private:
    struct Clock {
        bool tms, tdi;
        std::uint8_t data;                   // the engine's write that made SCLK rise
        std::vector<std::uint32_t> samples;  // answered by this clock's TDO
    };
    struct Pins {
        std::uint16_t value = 0, direction = 0;
    };
    Pins engine_pins(std::uint8_t data) const;  // the pins the engine's levels and the signals ask for
    void apply_signals(std::uint8_t data, std::uint16_t& value, std::uint16_t& direction) const;
    std::uint32_t put(std::span<const std::uint8_t> bytes, std::uint32_t answers);  // its first answer byte
    void close_transfer();
    void set_pins(const Pins& pins);
    void pin_read(std::span<const std::uint32_t> samples);
    void resolve_waiting(std::uint8_t levels);  // waiting samples read as they stood at `levels`
    void open_clock_to_pins();
    void emit_run();
    void emit_data(std::size_t from, std::size_t to);
    void emit_tms(std::size_t from, std::size_t to);
    void add_reads(const Clock& clock, std::uint32_t byte, std::uint8_t bit);

    FtdiLayout layout_;
    WireLevels levels_;
    bool jtag_ = false;
    Pins wire_;                           // what the pins are once the commands so far ran
    std::vector<Clock> run_;              // clocks not yet encoded
    std::optional<Clock> open_clock_;     // a rising edge whose falling one is still to come
    bool pin_mode_ = false;               // SCLK high on the wire, set by 0x80
    std::vector<std::uint32_t> waiting_;  // samples waiting for the next clock
    std::uint8_t waiting_levels_ = 0;     // the engine's levels they were taken at
    MpsseTransfer current_;
    std::deque<MpsseTransfer> ready_;
    std::vector<std::uint8_t> statuses_;
    MpsseCounts counts_;
    bool stopped_ = false;
};

}  // namespace torvex
