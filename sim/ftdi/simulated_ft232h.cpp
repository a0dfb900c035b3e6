// The MPSSE command table, the board's lines driven edge by edge, the receive FIFO and the faults.
#include "sim/ftdi/simulated_ft232h.h"

#include <algorithm>
#include <charconv>

#include "port/lpt_cable.h"

namespace torvex::sim {

namespace {

// The pins of the adapter (ADBUS).
constexpr std::uint16_t kTck = 0x01, kTdi = 0x02, kTdo = 0x04, kTms = 0x08, kNispen = 0x10, kNtrst = 0x20;
constexpr std::uint16_t kPulledDown = kTck | kTdi | kTms;  // the board's lines when no pin drives them
// Microseconds on the board's virtual clock, so ten simulated seconds. send_immediate adds it to
// the current time to get the moment a late answer becomes readable.
constexpr std::uint64_t kLateUs = 10'000'000;

// Opcodes of the chip's own table that take no operands and answer nothing.
constexpr std::uint8_t kPlainOpcodes[] = {0x84, 0x85, 0x8A, 0x8B, 0x8C, 0x8D, 0x96, 0x97};

// Bits of a shifting opcode (below 0x80).
struct ShiftOp {
    // Taken from bits 0 to 6 of the opcode in this order. 0x39 is a byte shift, LSB first, that
    // writes TDI and reads TDO; 0x6B is a bit shift that writes TMS and reads TDO.
    bool out_on_falling, bits, in_on_falling, lsb_first, writes_tdi, reads_tdo, writes_tms;
    explicit ShiftOp(std::uint8_t op)
        : out_on_falling(op & 0x01),
          bits(op & 0x02),
          in_on_falling(op & 0x04),
          lsb_first(op & 0x08),
          writes_tdi(op & 0x10),
          reads_tdo(op & 0x20),
          writes_tms(op & 0x40) {}
    // The JTAG edge form only (out on the falling edge, in on the rising one); a TMS shift is bits.
    bool modelled() const {
        if (!writes_tdi && !reads_tdo && !writes_tms) return false;
        // A TMS shift carries its TDI level in bit 7 of its data byte, so it cannot also have a
        // TDI stream, and it exists only in the bit-counted form.
        if (writes_tms && (writes_tdi || !bits)) return false;
        if ((writes_tdi || writes_tms) && !out_on_falling) return false;
        return !(reads_tdo && in_on_falling);
    }
};

}  // namespace

// Splits the text at commas and each item at its first colon, so "flip-tdo:3,late:5" sets two
// faults. Empty text gives no faults, a repeated name keeps its last number, and a trailing comma
// is accepted while an empty item before a comma is an error.
std::expected<Ft232hFaults, std::string> parse_ft232h_faults(std::string_view text) {
    Ft232hFaults faults;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t colon = item.find(':');
        std::size_t n = 0;
        const std::string_view digits = colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The digits must be used up to the last character: "late:", "late:5x" and a number too
        // large for size_t all fail here.
        if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
            return std::unexpected("simulated FT232H fault \"" + std::string(item) + "\" is not NAME:N");
        const std::string_view name = item.substr(0, colon);
        if (name == "flip-tdo")
            faults.flip_tdo_from = n;
        else if (name == "flip-pin")
            faults.flip_pin_from = n;
        else if (name == "short")
            faults.short_answer = n;
        else if (name == "late")
            faults.late_answer = n;
        else
            return std::unexpected("unknown simulated FT232H fault \"" + std::string(name) +
                                   "\" (flip-tdo, flip-pin, short or late)");
    }
    return faults;
}

SimulatedFt232h::SimulatedFt232h(SimulatedBoard& board, Ft232hOptions options)
    : board_(board), options_(options), jtag_board_(board.description().operation == ChainOperation::jtag) {
    // The board is reached through parallel-port registers. A port number of 0 falls back to the
    // addresses of port 1, and both must be set before drive() writes to the data port.
    const LptPort port = lpt_port(board.description().lpt);
    data_port_ = port.number != 0 ? port.data_port : lpt_port(1).data_port;
    status_port_ = port.number != 0 ? port.status_port : lpt_port(1).status_port;
    drive();
}

// A pin set as output gives its latched value; otherwise the caller's pull level counts, so the
// same latch can read differently once the direction changes.
bool SimulatedFt232h::line(std::uint16_t pin, bool floating) const {
    return (direction_ & pin) ? (value_ & pin) != 0 : floating;
}

// Folds the adapter pins into one parallel-port data byte. The kDataIspen bit is set by a low
// nTRST on a JTAG board but by a high nISPEN on the others; undriven, both pins count as high.
void SimulatedFt232h::drive() {
    const bool let_go = jtag_board_ ? !line(kNtrst, true) : line(kNispen, true);
    const auto data =
        static_cast<std::uint8_t>((line(kTck, false) ? kDataSclk : 0) | (line(kTdi, false) ? kDataSdi : 0) |
                                  (line(kTms, false) ? kDataMode : 0) | (let_go ? kDataIspen : 0));
    // Only a changed byte reaches the board, so callers may call drive() after every pin update
    // without producing extra port writes.
    if (data == board_data_) return;
    board_data_ = data;
    board_.write(data_port_, data);
}

bool SimulatedFt232h::tdo() {
    if (loopback_) return line(kTdi, false);
    return (board_.read(status_port_) & kStatusSdo) != 0;
}

std::expected<void, std::string> SimulatedFt232h::write(std::span<const std::uint8_t> bytes) {
    if (!hung_.empty()) return std::unexpected(hung_);
    counts_.command_bytes += bytes.size();
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    run();
    const std::size_t waiting = input_.size() - at_;
    // What run() could not execute, either because its answers do not fit or because its operands
    // are incomplete. Once this exceeds the command buffer, hung_ stays set and every later write
    // and read returns the same error.
    if (waiting > options_.command_buffer_bytes) {
        hung_ = "stalled: its " + std::to_string(options_.receive_fifo_bytes) + "-byte receive FIFO holds " +
                std::to_string(fifo_.size()) + " unread answer bytes and " + std::to_string(waiting) +
                " command bytes wait behind them, more than it takes in; the USB write would never finish";
        return std::unexpected(hung_);
    }
    return {};
}

// Hands out only the first sendable_ bytes of the FIFO. Waiting advances the board's virtual
// clock, and 0 bytes means the wait ended with nothing released.
std::expected<std::size_t, std::string> SimulatedFt232h::read(std::span<std::uint8_t> into, int wait_ms) {
    if (!hung_.empty()) return std::unexpected(hung_);
    auto release_late = [&] {
        if (late_ && board_.virtual_time_us() >= *late_) {
            sendable_ = std::max(sendable_, late_bytes_);
            late_.reset();
        }
    };
    release_late();
    const std::uint64_t wait_us = static_cast<std::uint64_t>(std::max(wait_ms, 0)) * 1000;
    if (sendable_ == 0) {
        // With a latency of 16 ms, a 50 ms wait passes only 16 ms and releases the whole FIFO,
        // while a 10 ms wait passes 10 ms and returns 0. A pending late answer turns this path
        // off, or the timer would release it early.
        if (!late_ && !fifo_.empty() && wait_us >= options_.latency_ms * 1000ull) {
            // No 0x87: what the FIFO holds goes out when the latency timer runs out.
            board_.pass_time_us(options_.latency_ms * 1000ull);
            sendable_ = fifo_.size();
        } else {
            board_.pass_time_us(wait_us);
            release_late();
            if (sendable_ == 0) return 0;
        }
    }
    const std::size_t n = std::min(into.size(), sendable_);
    std::copy_n(fifo_.begin(), n, into.begin());
    fifo_.erase(fifo_.begin(), fifo_.begin() + static_cast<std::ptrdiff_t>(n));
    // sendable_, answer_start_ and late_bytes_ all count from the front of the FIFO, so each must
    // shrink by the bytes just removed, stopping at zero.
    sendable_ -= n;
    answer_start_ -= std::min(answer_start_, n);
    late_bytes_ -= std::min(late_bytes_, n);
    // The freed space may let a command go on that was held back for lack of room for its answers.
    run();
    return n;
}

// Gives the command's full length and the bytes it will put in the FIFO, without executing it.
// Length 0 means that more input is needed. For 0x39 0x04 0x00 the count is 5, so the length is 8
// and the answers are 5.
SimulatedFt232h::Command SimulatedFt232h::measure(std::size_t at) const {
    const std::size_t available = input_.size() - at;
    const std::uint8_t op = input_[at];
    Command command{1, 0};
    if (op == 0x80 || op == 0x82 || op == 0x86 || op == 0x8F || op == 0x9E)
        command.length = 3;
    else if (op == 0x81 || op == 0x83)
        command.answers = 1;
    else if (op == 0x8E)
        command.length = 2;
    else if (op == 0x87 || std::find(std::begin(kPlainOpcodes), std::end(kPlainOpcodes), op) != std::end(kPlainOpcodes))
        command.length = 1;
    else if (op < 0x80 && ShiftOp(op).modelled()) {
        const ShiftOp shift(op);
        const bool writes = shift.writes_tdi || shift.writes_tms;
        if (shift.bits) {
            command = {2u + (writes ? 1u : 0u), shift.reads_tdo ? 1u : 0u};
        } else {
            if (available < 3) return {0, 0};
            const std::size_t count = (input_[at + 1] | (input_[at + 2] << 8)) + 1u;
            command = {3 + (writes ? count : 0), shift.reads_tdo ? count : 0};
        }
    } else {
        command.answers = 2;  // 0xFA and the opcode
    }
    if (available < command.length) return {0, 0};
    return command;
}

void SimulatedFt232h::run() {
    while (at_ < input_.size()) {
        const Command command = measure(at_);
        // A command runs whole or not at all: its operands must have arrived and its answers must
        // fit. execute() and shift() rely on this and index the input without checks, so measure()
        // must agree with them.
        if (command.length == 0 || fifo_.size() + command.answers > options_.receive_fifo_bytes) break;
        execute(at_);
        at_ += command.length;
        counts_.most_unread = std::max(counts_.most_unread, fifo_.size());
    }
    // Executed bytes stay in front of at_ until the input is used up or more than 65536 have
    // gathered, which avoids moving the rest of the vector after each command.
    if (at_ == input_.size() || at_ > (1u << 16)) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(at_));
        at_ = 0;
    }
}

// tdo_bits marks the bits that were sampled from TDO, and the fault inverts only those.
// answer_index_ moves on in send_immediate, so all bytes between two 0x87 commands share one
// index.
void SimulatedFt232h::answer(std::uint8_t byte, std::uint8_t tdo_bits) {
    if (options_.faults.flip_tdo_from && answer_index_ >= *options_.faults.flip_tdo_from) byte ^= tdo_bits;
    fifo_.push_back(byte);
}

void SimulatedFt232h::pin_answer(std::uint8_t byte) {
    if (options_.faults.flip_pin_from && answer_index_ >= *options_.faults.flip_pin_from) byte ^= kTck;
    answer(byte, kTdo);
}

// Closes the answer made of the bytes queued since the previous 0x87. With no such bytes it takes
// no time and uses up no answer index.
void SimulatedFt232h::send_immediate() {
    const std::size_t bytes = fifo_.size() - std::min(answer_start_, fifo_.size());
    if (bytes == 0) return;
    const std::uint64_t index = answer_index_++;
    ++counts_.answers;
    board_.pass_time_us(options_.round_trip_us);
    // Happens once, at the first answer from the given index on that has at least two bytes, so
    // the shortened answer is never empty.
    if (options_.faults.short_answer && index >= *options_.faults.short_answer && bytes >= 2 && !shortened_) {
        fifo_.pop_back();
        shortened_ = true;
    }
    answer_start_ = fifo_.size();
    if (options_.faults.late_answer == index) {
        late_ = board_.virtual_time_us() + kLateUs;
        late_bytes_ = fifo_.size();
        return;
    }
    // While an answer is late, newer ones queue behind it and are released with it; raising
    // sendable_ here would let the late bytes out too.
    if (late_)
        late_bytes_ = fifo_.size();
    else
        sendable_ = fifo_.size();
}

void SimulatedFt232h::execute(std::size_t at) {
    const std::uint8_t op = input_[at];
    switch (op) {
        case 0x80:
            value_ = static_cast<std::uint16_t>((value_ & 0xFF00) | input_[at + 1]);
            direction_ = static_cast<std::uint16_t>((direction_ & 0xFF00) | input_[at + 2]);
            drive();
            return;
        // No drive() here: every line that goes to the board is in the low byte.
        case 0x82:
            value_ = static_cast<std::uint16_t>((value_ & 0x00FF) | (input_[at + 1] << 8));
            direction_ = static_cast<std::uint16_t>((direction_ & 0x00FF) | (input_[at + 2] << 8));
            return;
        // Output pins read back their latch. An undriven TDO is sampled from the board or the
        // loopback, and the other undriven pins read their pull: low for TCK, TDI and TMS, high
        // for the rest.
        case 0x81: {
            std::uint8_t levels = 0;
            for (std::uint16_t pin = 1; pin < 0x100; pin <<= 1)
                if (pin == kTdo ? ((direction_ & kTdo) ? (value_ & kTdo) != 0 : tdo())
                                : line(pin, (kPulledDown & pin) == 0))
                    levels |= static_cast<std::uint8_t>(pin);
            pin_answer(levels);
            return;
        }
        // Undriven pins read as 1: a high value byte of 0x05 with direction 0x0F answers 0xF5.
        case 0x83: answer(static_cast<std::uint8_t>(((value_ & direction_) | ~direction_) >> 8), 0); return;
        case 0x84:
        case 0x85: loopback_ = op == 0x84; return;
        case 0x87: send_immediate(); return;
        case 0x8E:
        case 0x8F: {
            // 0x8E takes 1 to 8 clocks from its low three bits; 0x8F counts groups of eight, so
            // 0x8F 0x01 0x00 gives 16 clocks. TMS and TDI hold their levels and no TDO is kept.
            const std::size_t clocks =
                op == 0x8E ? (input_[at + 1] & 7u) + 1u : ((input_[at + 1] | (input_[at + 2] << 8)) + 1u) * 8u;
            const bool tms = line(kTms, false), tdi = line(kTdi, false);
            for (std::size_t i = 0; i < clocks; ++i) clock(tms, tdi, tms, tdi);
            return;
        }
        default: break;
    }
    if (op < 0x80 && ShiftOp(op).modelled()) return shift(op, at);
    if (std::find(std::begin(kPlainOpcodes), std::end(kPlainOpcodes), op) != std::end(kPlainOpcodes) || op == 0x86 ||
        op == 0x9E)
        return;  // clock divisor, adaptive and three-phase clocking, drive-zero: no effect on the lines
    // Only the opcode byte is consumed, as measure() gave it length 1, so the bytes after it are
    // taken as new commands.
    ++counts_.bad_commands;
    answer(0xFA, 0);
    answer(op, 0);
}

bool SimulatedFt232h::clock(bool tms, bool tdi, bool next_tms, bool next_tdi) {
    auto set = [&](std::uint16_t pin, bool high) {
        value_ = static_cast<std::uint16_t>(high ? value_ | pin : value_ & ~pin);
    };
    set(kTms, tms);
    set(kTdi, tdi);
    set(kTck, false);
    drive();
    const bool level = tdo();  // read at the rising edge: the level before it
    set(kTck, true);
    drive();
    ++counts_.clocks;
    // The falling edge puts the next bit out.
    set(kTck, false);
    set(kTms, next_tms);
    set(kTdi, next_tdi);
    // The next levels go out in the same port write as the falling edge. On the last clock of a
    // shift they equal the present ones, so the lines stay put and TCK rests low.
    drive();
    return level;
}

void SimulatedFt232h::shift(std::uint8_t op, std::size_t at) {
    const ShiftOp s(op);
    const std::size_t count = s.bits ? (input_[at + 1] & 7u) + 1u : (input_[at + 1] | (input_[at + 2] << 8)) + 1u;
    const std::size_t clocks = s.bits ? count : count * 8;
    const std::size_t data = at + (s.bits ? 2 : 3);
    // Read before the first clock, because clock() rewrites both latches; a line this opcode does
    // not write keeps its level through the shift.
    const bool held_tms = line(kTms, false), held_tdi = line(kTdi, false);
    auto position = [&](std::size_t i) { return s.lsb_first ? i % 8 : 7 - i % 8; };
    auto levels = [&](std::size_t i) -> std::pair<bool, bool> {
        if (s.writes_tms) {
            const std::uint8_t byte = input_[data];
            // TMS goes out from bit 0 up whatever the bit order flag says, and bit 7 holds TDI for
            // the whole shift: 0x83 with two clocks gives TMS 1, 1 and TDI 1.
            return {((byte >> std::min<std::size_t>(i, 7)) & 1u) != 0, (byte & 0x80) != 0};
        }
        if (!s.writes_tdi) return {held_tms, held_tdi};
        const std::uint8_t byte = input_[data + (s.bits ? 0 : i / 8)];
        return {held_tms, ((byte >> position(i)) & 1u) != 0};
    };
    std::uint8_t byte = 0;
    for (std::size_t i = 0; i < clocks; ++i) {
        const auto [tms, tdi] = levels(i);
        const auto [next_tms, next_tdi] = i + 1 < clocks ? levels(i + 1) : std::pair{tms, tdi};
        const bool level = clock(tms, tdi, next_tms, next_tdi);
        if (!s.reads_tdo) continue;
        // The register is not cleared between shifts. From 0, reading 1, 0, 1 LSB first leaves
        // 0x80, 0x40, then 0xA0: the new bits sit at the top, with older ones below.
        if (s.bits || s.writes_tms) {
            // The shift register: a bit enters at the top (LSB first) or the bottom and moves on.
            shift_register_ = s.lsb_first ? static_cast<std::uint8_t>((shift_register_ >> 1) | (level ? 0x80 : 0))
                                          : static_cast<std::uint8_t>((shift_register_ << 1) | (level ? 1 : 0));
            continue;
        }
        if (level) byte |= static_cast<std::uint8_t>(1u << position(i));
        // Byte shifts clock a multiple of eight, so no partial byte is left over. The register
        // takes the finished byte, and a later bit shift moves it along.
        if (i % 8 == 7) {
            answer(byte, 0xFF);
            shift_register_ = byte;
            byte = 0;
        }
    }
    if (s.reads_tdo && (s.bits || s.writes_tms)) {
        // Marks just the bits read by this shift, so a TDO fault leaves the older ones alone:
        // three clocks give 0xE0 LSB first and 0x07 MSB first.
        const auto mask = static_cast<std::uint8_t>(s.lsb_first ? 0xFF00u >> clocks : (1u << clocks) - 1);
        answer(shift_register_, mask);
    }
}

}  // namespace torvex::sim
