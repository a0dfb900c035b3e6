// Clocks gathered into data and TMS commands, samples given to clock edges or pin reads, transfers cut
// at the receive FIFO, and the answers decoded.
#include "port/mpsse_encoder.h"

#include <algorithm>
#include <cstdio>

namespace torvex {

namespace {

// Turns writes to a parallel port's data register and samples of its status register into MPSSE
// command transfers, and the chip's answers back into status values. Finished clock pulses gather
// in `run_` and go out as shift commands; whatever does not fit a pulse is done with pin writes
// and pin reads. Each sample gets a number, and the transfer being built notes which answer bit
// belongs to it, so decode() can fill in SDO later. `wire_` holds the pins as they stand after the
// commands encoded so far, so `run_` has to be emitted before a pin command is added.
constexpr std::uint16_t kLines = kFtdiTck | kFtdiTdi | kFtdiTms;
constexpr std::size_t kTransferBytes = 1u << 16;  // command bytes gathered before they go out unasked
constexpr std::size_t kRunClocks = 1u << 16;      // clocks gathered before they are encoded
constexpr std::size_t kTmsBits = 7;

// Moves SCLK, SDI and MODE from their data-register bits to the FTDI pins: 0x06 (SCLK and MODE)
// becomes 0x0009 (TCK and TMS).
std::uint16_t line_pins(std::uint8_t data) {
    return static_cast<std::uint16_t>(((data & kDataSclk) ? kFtdiTck : 0) | ((data & kDataSdi) ? kFtdiTdi : 0) |
                                      ((data & kDataMode) ? kFtdiTms : 0));
}

// port/ftdi_layout.h: data pins drive the asserted or released level and stay outputs, their enable pin
// on; an open-drain signal (an enable pin only) is its enable, on while asserted.
void drive(const FtdiSignal& signal, bool asserted, std::uint16_t& value, std::uint16_t& direction) {
    // A driven pin is made an output as well, whatever the layout's initial direction says.
    auto set = [&](std::uint16_t mask, bool high) {
        value = static_cast<std::uint16_t>(high ? value | mask : value & ~mask);
        direction |= mask;
    };
    // An unwired signal touches neither value nor direction, so the layout's initial levels stand.
    if (!signal.wired()) return;
    if (signal.open_drain()) return set(signal.enable_mask, asserted != signal.enable_inverted);
    set(signal.data_mask, asserted != signal.inverted);
    // When both masks name the same pin, a second write would overwrite the level just set.
    if (signal.enable_mask != 0 && signal.enable_mask != signal.data_mask)
        set(signal.enable_mask, !signal.enable_inverted);
}

std::string hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

}  // namespace

// At least 1, because emit_data() uses this size as its step: with 0 a sampled run would never
// advance.
MpsseEncoder::MpsseEncoder(const FtdiLayout& layout) : layout_(layout) {
    layout_.receive_fifo_bytes = std::max<std::size_t>(layout_.receive_fifo_bytes, 1);
}

// Later calls win on a shared pin. SRST is kept released and the LED is on while ISPEN is low. In
// a JTAG chain TRST is asserted while ISPEN is high, so the TAPs are held in reset between
// operations.
void MpsseEncoder::apply_signals(std::uint8_t data, std::uint16_t& value, std::uint16_t& direction) const {
    const bool ispen_low = (data & kDataIspen) == 0;
    drive(layout_.buffer_enable, true, value, direction);
    drive(layout_.srst, false, value, direction);
    drive(layout_.led, ispen_low, value, direction);
    // A pin both signals share follows the one that means something to this chain: applied last.
    if (jtag_) {
        drive(layout_.ispen, false, value, direction);
        drive(layout_.trst, !ispen_low, value, direction);
    } else {
        drive(layout_.trst, false, value, direction);
        drive(layout_.ispen, ispen_low, value, direction);
    }
}

// Builds the pins for one data-register value: the layout's initial state, the three lines from
// `data`, TDO forced to input, then the signals. With the default layout on an ISP chain, data
// 0x00 gives value 0x0060 (nTRST and nSRST high, ispEN low) and direction 0x007B.
MpsseEncoder::Pins MpsseEncoder::engine_pins(std::uint8_t data) const {
    Pins pins{static_cast<std::uint16_t>((layout_.initial_value & ~(kLines | kFtdiTdo)) | line_pins(data)),
              static_cast<std::uint16_t>((layout_.direction | kLines) & ~kFtdiTdo)};
    apply_signals(data, pins.value, pins.direction);
    return pins;
}

// These bytes are returned and not queued, yet `wire_` already counts them as done, so they must
// reach the chip before any transfer. The divisor goes low byte first.
std::vector<std::uint8_t> MpsseEncoder::setup_commands(std::uint16_t divisor) {
    const Pins pins = engine_pins(levels_.data());
    wire_ = pins;
    return {mpsse::kDivideBy5Off,
            mpsse::kAdaptiveOff,
            mpsse::kThreePhaseOff,
            mpsse::kLoopbackOff,
            mpsse::kSetDivisor,
            static_cast<std::uint8_t>(divisor & 0xFF),
            static_cast<std::uint8_t>(divisor >> 8),
            mpsse::kSetLow,
            static_cast<std::uint8_t>(pins.value & 0xFF),
            static_cast<std::uint8_t>(pins.direction & 0xFF),
            mpsse::kSetHigh,
            static_cast<std::uint8_t>(pins.value >> 8),
            static_cast<std::uint8_t>(pins.direction >> 8)};
}

// Open clocks and waiting samples are finished under the old chain kind, since engine_pins()
// depends on `jtag_`; the pins are then brought to what the new kind asks for.
void MpsseEncoder::chain_is_jtag(bool jtag) {
    if (jtag == jtag_ || stopped_) return;
    if (open_clock_) open_clock_to_pins();
    resolve_waiting(levels_.data());
    emit_run();
    jtag_ = jtag;
    set_pins(engine_pins(levels_.data()));
}

// Adds one whole command and returns the index of its first answer byte within the transfer. With
// a 1024-byte FIFO and 1000 answers already asked, a command with 100 more starts a new transfer
// and gets index 0. Reads and checks must therefore be added to `current_` after this call, not
// before it.
std::uint32_t MpsseEncoder::put(std::span<const std::uint8_t> bytes, std::uint32_t answers) {
    if ((answers != 0 && current_.answer_bytes + answers > layout_.receive_fifo_bytes) ||
        current_.commands.size() + bytes.size() > kTransferBytes)
        close_transfer();
    current_.commands.insert(current_.commands.end(), bytes.begin(), bytes.end());
    const std::uint32_t first = current_.answer_bytes;
    current_.answer_bytes += answers;
    return first;
}

void MpsseEncoder::close_transfer() {
    if (current_.commands.empty()) return;
    // Makes the chip send its answers at once, without waiting for a full packet or the latency
    // timer.
    if (current_.answer_bytes != 0) current_.commands.push_back(mpsse::kSendImmediate);
    ready_.push_back(std::move(current_));
    current_ = {};
}

// There must be a finished transfer. They come out oldest first and have to be sent in that order,
// because each one starts from the pin state the one before leaves.
MpsseTransfer MpsseEncoder::take_transfer() {
    MpsseTransfer transfer = std::move(ready_.front());
    ready_.pop_front();
    return transfer;
}

// Writes just the byte, low or high, whose value or direction differs from `wire_`.
void MpsseEncoder::set_pins(const Pins& pins) {
    if ((pins.value & 0xFF) != (wire_.value & 0xFF) || (pins.direction & 0xFF) != (wire_.direction & 0xFF)) {
        const std::uint8_t low[] = {mpsse::kSetLow, static_cast<std::uint8_t>(pins.value & 0xFF),
                                    static_cast<std::uint8_t>(pins.direction & 0xFF)};
        put(low, 0);
    }
    if ((pins.value >> 8) != (wire_.value >> 8) || (pins.direction >> 8) != (wire_.direction >> 8)) {
        const std::uint8_t high[] = {mpsse::kSetHigh, static_cast<std::uint8_t>(pins.value >> 8),
                                     static_cast<std::uint8_t>(pins.direction >> 8)};
        put(high, 0);
    }
    wire_ = pins;
}

// Reads the low pins once for all the given samples. The same byte also serves as a check: the
// output pins must read back as they are driven, with TDO left out as the input.
void MpsseEncoder::pin_read(std::span<const std::uint32_t> samples) {
    const std::uint8_t read[] = {mpsse::kReadLow};
    const std::uint32_t byte = put(read, 1);
    const auto outputs = static_cast<std::uint8_t>(wire_.direction & 0xFF & ~kFtdiTdo);
    current_.checks.push_back({byte, outputs, static_cast<std::uint8_t>(wire_.value & outputs)});
    for (const std::uint32_t sample : samples) {
        current_.reads.push_back({byte, 2, sample});  // TDO is ADBUS2
        ++counts_.pin_reads;
    }
}

// Reads samples that cannot be left to the next rising edge. `levels` is the data register as it
// stood when they were taken; the clocks before them are emitted first, so the read comes at the
// right point.
void MpsseEncoder::resolve_waiting(std::uint8_t levels) {
    if (waiting_.empty()) return;
    emit_run();
    set_pins(engine_pins(levels));
    pin_read(waiting_);
    waiting_.clear();
}

// The clock whose rising edge is queued and whose falling edge is not, done with pin writes: its
// samples read before the edge, the edge itself by 0x80, and the pins followed from then on until SCLK
// is low again.
void MpsseEncoder::open_clock_to_pins() {
    Clock clock = std::move(*open_clock_);
    open_clock_.reset();
    emit_run();
    if (!clock.samples.empty()) {
        // The samples were taken before the edge, so they are read with SCLK still low.
        set_pins(engine_pins(static_cast<std::uint8_t>(clock.data & ~kDataSclk)));
        pin_read(clock.samples);
    }
    set_pins(engine_pins(clock.data));
    pin_mode_ = true;
}

// Follows the data register. A rising edge opens a clock and a plain falling edge completes it
// into `run_`; when ISPEN moves, or a sample comes while SCLK is high, the pins are written
// directly until SCLK is low again.
void MpsseEncoder::write(std::uint16_t address, std::uint8_t value) {
    if (address != kLpt1Data || stopped_) return;
    const std::uint8_t before = levels_.data();
    const LevelChange change = levels_.write(address, value);
    if (change.rising) ++counts_.clocks;
    if (open_clock_) {
        if (!change.tck && !change.ispen) {
            run_.push_back(std::move(*open_clock_));
            open_clock_.reset();
            if (run_.size() >= kRunClocks) emit_run();
            return;
        }
        if (!change.ispen) return;  // MODE or SDI moved with SCLK high: no edge, nothing a device takes
        open_clock_to_pins();
    }
    if (pin_mode_) {
        set_pins(engine_pins(value));
        pin_mode_ = change.tck;
        return;
    }
    // ISPEN cannot change inside a shift command, so everything before it is emitted and the
    // change becomes a pin write.
    if (change.ispen) {
        resolve_waiting(before);
        emit_run();
        set_pins(engine_pins(value));
        pin_mode_ = change.tck;
        return;
    }
    constexpr std::uint8_t kLevels = kDataMode | kDataSdi;
    // On an ISP chain SDO may follow MODE and SDI (flow-through): a sample taken at other levels than
    // those of the next clock is read where it stood. A TAP's TDO follows its state only.
    if (!jtag_ && change.lines && (change.rising ? (waiting_levels_ & kLevels) != (value & kLevels) : true))
        resolve_waiting(before);
    if (change.rising) {
        // The samples waiting since SCLK was low go with this clock and are read by the command
        // that makes it.
        open_clock_ = Clock{change.tms, change.tdi, value, std::move(waiting_)};
        waiting_.clear();
    }
}

// Returns the sample's number, its index in `statuses_`. The status is stored now and decode()
// adds SDO when the answer comes; even after stop() a number is given, so the caller's indices
// stay valid.
std::size_t MpsseEncoder::sample(std::uint16_t address) {
    statuses_.push_back(stopped_ ? 0 : levels_.status(address));
    const auto number = static_cast<std::uint32_t>(statuses_.size() - 1);
    if (address != kLpt1Status || stopped_) return number;
    // A shift command makes whole pulses, so a sample in the high half needs the clock split into
    // pin writes.
    if (open_clock_) open_clock_to_pins();
    if (pin_mode_) {
        pin_read(std::span(&number, 1));
        return number;
    }
    if (waiting_.empty()) waiting_levels_ = levels_.data();
    waiting_.push_back(number);
    return number;
}

// Brings the chip to the engine's present levels and closes the transfer, so nothing stays half
// encoded. A clock still high stays high, done with pins.
void MpsseEncoder::end_queue() {
    if (stopped_) return;
    if (open_clock_) open_clock_to_pins();
    resolve_waiting(levels_.data());
    emit_run();
    set_pins(engine_pins(levels_.data()));
    close_transfer();
}

void MpsseEncoder::barrier() {
    if (stopped_) return;
    end_queue();
    // A read with no samples: its one answer byte comes after every earlier command has run, and
    // it checks the output pins too.
    pin_read({});
    close_transfer();
}

void MpsseEncoder::add_reads(const Clock& clock, std::uint32_t byte, std::uint8_t bit) {
    for (const std::uint32_t sample : clock.samples) {
        current_.reads.push_back({byte, bit, sample});
        ++counts_.edge_reads;
    }
}

// Cuts the run into data commands, which hold TMS at its present level, and TMS commands, which
// hold TDI. With TMS low on the wire, steady TDI and TMS going 1, 0 and then ten more 0s, a TMS
// command takes two clocks and a data command the other ten.
void MpsseEncoder::emit_run() {
    const bool held_tms = (wire_.value & kFtdiTms) != 0;
    std::size_t i = 0;
    bool tms = held_tms;
    while (i < run_.size()) {
        std::size_t end = i;
        if (run_[i].tms == tms) {
            while (end < run_.size() && run_[end].tms == tms) ++end;
            emit_data(i, end);
        } else {
            // A TMS command of one TDI level; a stretch of steady TMS long enough for a data byte is
            // left to a data command.
            end = i + 1;
            while (end < run_.size() && end - i < kTmsBits && run_[end].tdi == run_[i].tdi) {
                if (run_[end].tms == run_[end - 1].tms) {
                    std::size_t steady = end;
                    while (steady < run_.size() && run_[steady].tms == run_[end].tms) ++steady;
                    if (steady - end >= 8) break;
                }
                ++end;
            }
            emit_tms(i, end);
            tms = run_[end - 1].tms;
        }
        i = end;
    }
    if (!run_.empty()) {
        // The commands leave TCK low and TMS and TDI at the last clock's levels; a later
        // set_pins() compares against this.
        wire_.value = static_cast<std::uint16_t>((wire_.value & ~kLines) | (tms ? kFtdiTms : 0) |
                                                 (run_.back().tdi ? kFtdiTdi : 0));
    }
    run_.clear();
}

// Whole bytes go out first, then one bit command for the 1 to 7 clocks left. Twenty clocks give
// two bytes and four bits. One sampled clock makes the entire stretch a reading one.
void MpsseEncoder::emit_data(std::size_t from, std::size_t to) {
    const bool read =
        std::any_of(run_.begin() + static_cast<std::ptrdiff_t>(from), run_.begin() + static_cast<std::ptrdiff_t>(to),
                    [](const Clock& c) { return !c.samples.empty(); });
    // A reading command asks for one answer byte per byte sent, so a single command must not
    // exceed the FIFO.
    const std::size_t most = read ? std::min(mpsse::kMaxShiftBytes, layout_.receive_fifo_bytes) : mpsse::kMaxShiftBytes;
    std::vector<std::uint8_t> command;
    std::size_t i = from;
    while (to - i >= 8) {
        const std::size_t bytes = std::min((to - i) / 8, most);
        // The length field holds the count less one, low byte first: two bytes are sent as 1, 0.
        command.assign({read ? mpsse::kBytesInOut : mpsse::kBytesOut, static_cast<std::uint8_t>((bytes - 1) & 0xFF),
                        static_cast<std::uint8_t>((bytes - 1) >> 8)});
        for (std::size_t b = 0; b < bytes; ++b) {
            std::uint8_t byte = 0;
            // Least significant bit first, so the earliest clock is bit 0; the answers are
            // numbered the same way below.
            for (std::size_t k = 0; k < 8; ++k)
                if (run_[i + b * 8 + k].tdi) byte |= static_cast<std::uint8_t>(1u << k);
            command.push_back(byte);
        }
        const std::uint32_t first = put(command, read ? static_cast<std::uint32_t>(bytes) : 0);
        if (read)
            for (std::size_t k = 0; k < bytes * 8; ++k)
                add_reads(run_[i + k], first + static_cast<std::uint32_t>(k / 8), static_cast<std::uint8_t>(k % 8));
        i += bytes * 8;
    }
    if (i == to) return;
    const std::size_t bits = to - i;
    std::uint8_t byte = 0;
    for (std::size_t k = 0; k < bits; ++k)
        if (run_[i + k].tdi) byte |= static_cast<std::uint8_t>(1u << k);
    const std::uint8_t bit_command[] = {read ? mpsse::kBitsInOut : mpsse::kBitsOut, static_cast<std::uint8_t>(bits - 1),
                                        byte};
    const std::uint32_t first = put(bit_command, read ? 1 : 0);
    // A read of n bits comes back in the top n bits of its byte.
    if (read)
        for (std::size_t k = 0; k < bits; ++k) add_reads(run_[i + k], first, static_cast<std::uint8_t>(8 - bits + k));
}

// Takes 1 to 7 clocks of one TDI level, which travels in bit 7. TMS 1, 1, 0, 1, 0 with TDI high
// gives length 4 and byte 0x8B; its answers sit in bits 3 to 7, the first clock in bit 3.
void MpsseEncoder::emit_tms(std::size_t from, std::size_t to) {
    const std::size_t bits = to - from;
    bool read = false;
    std::uint8_t byte = run_[from].tdi ? 0x80 : 0x00;
    for (std::size_t k = 0; k < bits; ++k) {
        if (run_[from + k].tms) byte |= static_cast<std::uint8_t>(1u << k);
        read = read || !run_[from + k].samples.empty();
    }
    const std::uint8_t command[] = {read ? mpsse::kTmsInOut : mpsse::kTmsOut, static_cast<std::uint8_t>(bits - 1),
                                    byte};
    const std::uint32_t first = put(command, read ? 1 : 0);
    if (read)
        for (std::size_t k = 0; k < bits; ++k)
            add_reads(run_[from + k], first, static_cast<std::uint8_t>(8 - bits + k));
}

// Call it with the whole answer of one transfer. The pin checks come before the reads, so an
// answer that fails them changes no status.
std::expected<void, std::string> MpsseEncoder::decode(const MpsseTransfer& transfer,
                                                      std::span<const std::uint8_t> answer) {
    if (answer.size() != transfer.answer_bytes)
        return std::unexpected("answered " + std::to_string(answer.size()) + " bytes where " +
                               std::to_string(transfer.answer_bytes) + " were asked");
    for (const MpssePinCheck& check : transfer.checks)
        if (check.byte >= answer.size() || (answer[check.byte] & check.mask) != check.expect)
            return std::unexpected(
                "read its output pins as " + hex2(check.byte < answer.size() ? answer[check.byte] & check.mask : 0) +
                " where it drives " + hex2(check.expect) + " on them (pins " + hex2(check.mask) + ")");
    for (const MpsseRead& read : transfer.reads) {
        if (read.byte >= answer.size() || read.sample >= statuses_.size() || read.bit > 7)
            return std::unexpected(std::string("has an answer bit that belongs to no sample"));
        // SDO is only ever added here; a 0 bit leaves the status as sample() stored it.
        if ((answer[read.byte] >> read.bit) & 1u) statuses_[read.sample] |= kStatusSdo;
    }
    return {};
}

void MpsseEncoder::stop() {
    stopped_ = true;
    // The entries are zeroed, not removed, so sample numbers already handed out can still be
    // looked up.
    std::fill(statuses_.begin(), statuses_.end(), 0);
    run_.clear();
    open_clock_.reset();
    waiting_.clear();
    current_ = {};
    ready_.clear();
}

}  // namespace torvex
