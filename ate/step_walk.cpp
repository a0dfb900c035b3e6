// The prologue, the walk over the steps (classify, shift or read, data and compare, pulses and waits)
// and the epilogue.
#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "ate/internal/data_vectors.h"
#include "ate/internal/vector_line.h"
#include "ate/internal/vector_walk.h"

namespace torvex::ate {

namespace {
constexpr int kSlowFirst = 264;  // Q + 264 .. Q + 288: the architecture, UES and security groups
constexpr int kSlowLast = 288;
constexpr std::uint8_t kSlowClockId = 0x10;
constexpr int kProgressSteps = 64;

constexpr std::size_t kPiece = 256;  // vectors gathered before they go to the output

// Bits are numbered from the top of each byte: bit 0 is 0x80 of byte 0, and bit 10 is 0x20 of byte
// 1. The caller keeps s inside the buffer, as nothing checks it here.
bool buffer_bit(const std::vector<std::uint8_t>& buffer, int s) {
    return (buffer[s / 8] >> (7 - s % 8) & 1u) != 0;
}
void set_buffer_bit(std::vector<std::uint8_t>& buffer, int s, bool value) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (s % 8));
    buffer[s / 8] =
        value ? static_cast<std::uint8_t>(buffer[s / 8] | mask) : static_cast<std::uint8_t>(buffer[s / 8] & ~mask);
}
}  // namespace

// Leaves ready_ true, meaning the chain stands where an instruction can be shifted in. walk_step
// relies on this for its first shift.
void VectorWalk::prologue(std::string_view timestamp) {
    emit("N$       Veltrane Semiconductor Corp.");
    emit("N$      zanPATTERN Window Version 1.32");
    emit("N$  Begin file " + std::string(timestamp));
    emit("N$  " + std::to_string(devices_) + " ISP devices in the daisychain.");
    emit("0000X");
    reset_sequence();
    if (jtag_) {
        jtag_reentry();
        tap_state_ = 2;
    }
    emit(jtag_ ? kJtagIdCheckComment : kIspIdCheckComment);
    ready_ = true;
}

// The total is read after the closing 1000X vector has gone out, so that vector is written before
// the count line.
void VectorWalk::epilogue(std::string_view timestamp) {
    reset_sequence();
    emit("1000X");
    emit("N$ end file " + std::string(timestamp));
    emit(std::string(kTotalCountPrefix) + std::to_string(out_.total_vectors()));
}

// Walks the steps in order and returns the first result that is not kOk: kInterrupted on a stop
// request, or whatever split() gave. A max_per_file of 0 or less turns splitting off.
EngineResult VectorWalk::walk_steps(const SplitHook& split, const VectorProgress& progress, const GenerationStop& stop,
                                    std::int32_t max_per_file) {
    for (int i = 0; i <= last_step_; ++i) {
        if (stop && stop()) return result::kInterrupted;
        // A file is split only in front of an address instruction, so a row's address, data and
        // program steps stay together. The limit is therefore soft: with a limit of 1000, a count
        // of exactly 1000 goes on, and 1001 waits for the next address instruction.
        if (max_per_file > 0 && out_.per_file_count() > max_per_file && i >= stream::kHeaderSteps &&
            stream::body_type_of(i) == stream::BodyType::address_instruction) {
            if (const EngineResult r = split(); r != result::kOk) return r;
            write_continuation(i);
        }
        walk_step(i);
        // Reported after the step has been written, for steps 0, 64, 128 and so on; the last step
        // is reported only if it is such a multiple.
        if (progress && i % kProgressSteps == 0) progress(i, last_step_);
    }
    return result::kOk;
}

// In the blank check every row the group checks is read back, a 6320X row with its even read: as many
// bits as the group's first data step.
int VectorWalk::read_back_length(int i) const {
    // Past the blank check a read-back covers what the last data step shifted in. An empty data
    // step leaves 0 here, and then no bit is compared.
    if (i >= blank_check_end_) return last_data_length_;
    return stream_.steps[stream::group_step(stream::group_start(i), stream::BodyType::even_data)];
}

bool VectorWalk::slow_window(int i) const {
    // Both ends belong to the window: with blank_check_end_ at 1000 it covers steps 1264 to 1288.
    return slow_clock_ && i >= blank_check_end_ + kSlowFirst && i <= blank_check_end_ + kSlowLast;
}

void VectorWalk::shift_bits(int /*i*/, std::uint16_t length) {
    for (int k = 0; k < length; ++k) {
        const bool one = bits_.next();
        // On a JTAG chain the last bit is clocked with MODE high, which takes the TAP out of its
        // shift state. The clock is written out as low, high, low so that MODE is steady around
        // the edge.
        if (jtag_ && k == length - 1)
            emit_all(one ? std::initializer_list<std::string_view>{"0101X", "0111X", "0101X", "0001X"}
                         : std::initializer_list<std::string_view>{"0100X", "0110X", "0100X", "0000X"});
        else
            emit(one ? "00C1X" : "00C0X");
    }
}

// Takes bits from the stream, not from the cable: they land in the buffer current_ points to and
// no vector is written. This is how a skipped instruction is passed over and how an expected ID
// gets into B.
void VectorWalk::read_bits(std::uint16_t length) {
    for (int k = 0; k < length; ++k) set_buffer_bit(*current_, k, bits_.next());
}

// One step: classify, shift or read its bits, then data and compare, then what follows it.
void VectorWalk::walk_step(int i) {
    using stream::StepKind;
    const std::uint16_t len = stream_.steps[i];
    current_ = &a_;
    // Each step seeks to its own offset, so a step that returns early need not consume its bits.
    bits_.seek(offsets_[i]);
    bool shift = false, read = false;
    VectorData data;
    int n = len;
    After after = After::nothing;
    const stream::StepRole role = stream::step_role(stream_.summary, i);
    if (role.part == stream::StepPart::header) {
        // An empty header step is passed over, except erase on a JTAG chain: its reset, state
        // moves and pulse are needed even with no instruction bits.
        if (len == 0 && !(jtag_ && i == static_cast<int>(stream::HeaderStep::erase))) return;
        switch (static_cast<stream::HeaderStep>(i)) {
            case stream::HeaderStep::identification:
                // The expected IDs are loaded into B and then compared by data_and_compare. No
                // instruction is shifted before them, so ready_ is cleared by hand; otherwise
                // after_step would take the chain as ready and leave out the state move that ends
                // the data.
                current_ = &b_, read = true, data.compare = true, ready_ = false;
                break;
            case stream::HeaderStep::signature_instruction:
            case stream::HeaderStep::data_instruction: (jtag_ ? shift : read) = true; break;
            case stream::HeaderStep::signature:
                current_ = &b_, read = true;
                if (role.compare == stream::Compare::identification) data.compare = true, emit(kIspIdCheckComment);
                break;
            case stream::HeaderStep::signature_mask: read = true; break;
            case stream::HeaderStep::erase:
                emit("N$  End of ISP device ID check.");
                reset_sequence();
                if (jtag_) bscan_enable();
                state_move();
                // With no erase time the instruction is only read over, and no pulse follows.
                if (erase_ms_ > 0)
                    shift = true, after = after_of(role.wait);
                else
                    read = true;
                break;
            default: return;
        }
    } else {
        if (len == 0) {
            // Clearing the length makes the program step of this row skip its pulse and its
            // read-back compare nothing.
            if (role.kind == StepKind::data) last_data_length_ = 0;
            return;
        }
        if (role.part == stream::StepPart::final_step) {
            shift = true;
            // With verify off or no erase, the blank check writes no vectors: its instructions are
            // read over and its data steps dropped.
            if (program_ms_ > 0) after = after_of(role.wait);
        } else if ((!verify_ || erase_ms_ == 0) && role.part == stream::StepPart::blank_check) {
            if (role.kind == StepKind::data) {
                last_data_length_ = 0;
                return;
            }
            read = true;
        } else {
            switch (role.kind) {
                case StepKind::instruction: shift = true; break;
                case StepKind::address: data.source = VectorSource::stream; break;
                case StepKind::data:
                    current_ = &b_;
                    data.source = role.shift == stream::Shift::read_only ? VectorSource::ones : VectorSource::stream;
                    // A second data step since the last read-back pushes out what the first one
                    // shifted in. That is still held in B, so it serves as the expectation while
                    // the new bits replace it.
                    if (data_seen_) data.compare = true;
                    // A selected data register is shifted through even with no read of the group before.
                    data.clock_through = data.source == VectorSource::ones && stream_.steps[i - 1] != 0;
                    // The count of ones restarts here because an address step, shifted from the
                    // stream too, also adds to it.
                    data_seen_ = true, last_data_ones_ = 0, last_data_length_ = len;
                    break;
                case StepKind::program:
                    // A row of all ones gets no pulse: 80 ones in 80 bits are read over, while 79
                    // ones shift the instruction and pulse.
                    if (program_ms_ == 0 || last_data_length_ == 0 || last_data_ones_ == last_data_length_)
                        read = true;
                    else
                        shift = true, after = after_of(role.wait);
                    break;
                case StepKind::verify: shift = true, after = after_of(role.wait); break;
                default:  // the read-back: the row read back against the data shifted in before
                    // Two lengths are at work: the instruction's len bits are shifted in, then n
                    // data bits are compared with B while SDI keeps its level.
                    data_seen_ = false, n = read_back_length(i), data.compare = true, shift = true;
                    break;
            }
        }
    }
    if (shift) shift_bits(i, len);
    if (read) read_bits(len);
    if (i == static_cast<int>(stream::HeaderStep::identification) && !jtag_) {
        // B holds one ID byte per device at this point, just loaded by read_bits, so this test has
        // to come after it. One matching device slows the clock for the whole chain.
        const int codes = std::min<int>(devices_, static_cast<int>(b_.size()));
        if (std::any_of(b_.begin(), b_.begin() + codes, [](std::uint8_t c) { return c == kSlowClockId; }))
            slow_clock_ = true;
    }
    // ready_ alternates with the state moves. An instruction shifted while ready moves the chain
    // on to its data or execution and clears ready_; the data step that follows moves it back in
    // after_step and sets it again. On a JTAG chain the move follows each shifted instruction,
    // whatever ready_ says.
    if (shift && (ready_ || jtag_)) {
        ready_ = false;
        if (jtag_ && after != After::nothing) tap_state_ = -1;
        state_move();
    }
    // With no register selected there is nothing to clock, but B is still filled with ones, so a
    // later compare expects them.
    const bool ones_only = data.source == VectorSource::ones && !data.compare && !data.clock_through;
    const bool clocked = data.source == VectorSource::stream || data.compare || data.clock_through;
    if (ones_only)
        for (int s = 0; s < n; ++s) set_buffer_bit(b_, s, true);
    else if (clocked)
        data_and_compare(i, n, data);
    after_step(after, clocked);
}

// Shifts n bits in, compares n bits coming out, or does both at once. The expectations come from
// B, which may also be the buffer being filled.
void VectorWalk::data_and_compare(int i, int n, const VectorData& data) {
    const bool shift_in = data.source == VectorSource::stream;
    const bool fill_ones = data.source == VectorSource::ones;
    const bool compare = data.compare;
    // Even with no bits to shift, the TAP has to be led out of its shift state.
    if (jtag_ && n == 0) {
        emit_all({"0100X", "0110X", "0100X", "0000X"});
        return;
    }
    const bool jtag_id = jtag_ && (i == static_cast<int>(stream::HeaderStep::identification) ||
                                   i == static_cast<int>(stream::HeaderStep::signature));
    if (jtag_id) {
        emit("0001X");
        sdi_ = '1';
    }
    const bool slow = slow_window(i);
    if (!slow && n > 1) return plain_data_and_compare(n, data);
    char p = sdi_;
    for (int s = 0; s < n; ++s) {
        // Read before the store below, since current_ may be B itself and the expectation is the
        // old bit.
        const bool held = buffer_bit(b_, s);
        if (shift_in) {
            const bool one = bits_.next();
            set_buffer_bit(*current_, s, one);
            if (one) ++last_data_ones_;
            sdi_ = one ? '1' : '0';
        } else if (fill_ones) {
            set_buffer_bit(b_, s, true);
        }
        const char d = sdi_;
        const char e = compare ? (held ? 'H' : 'L') : 'X';
        // The first bit is on SDO before any clock, so it is compared with SCLK low. From then on
        // each clock takes in the previous SDI bit and brings out the next SDO bit.
        if (s == 0) {
            p = d;
            if (slow) vector('0', '0', '0', d, 'X');
            vector('0', '0', '0', d, e);
        }
        if (s > 0 || n == 1) {
            if (jtag_ && n == 1) {
                vector('0', '1', '0', p, 'X'), vector('0', '1', '1', p, 'X');
                vector('0', '1', '0', p, 'X'), vector('0', '0', '0', p, 'X');
            } else if (slow) {
                // The slow clock spreads one bit over four vectors and compares only in the last,
                // after the clock has returned low.
                vector('0', '0', '0', p, 'X'), vector('0', '0', 'C', p, 'X');
                vector('0', '0', '0', p, 'X'), vector('0', '0', '0', p, e);
            } else {
                vector('0', '0', 'C', p, e);
            }
        }
        if (s == n - 1 && n > 1) {
            if (jtag_) {
                vector('0', '1', '0', d, 'X'), vector('0', '1', '1', d, 'X');
                vector('0', '1', '0', d, 'X'), vector('0', '0', '0', d, 'X');
            } else {
                vector('0', '0', 'C', d, 'X');
            }
        }
        p = d;
    }
}

// The common case of data_and_compare (no slow clock, more than one bit): it writes most of a run's
// vectors. Kept to locals and whole bytes: a byte store into A or B could alias any member, so those are
// made once per eight bits, and the vectors gather in a piece of their own before they go out.
void VectorWalk::plain_data_and_compare(int n, const VectorData& data) {
    const bool shift_in = data.source == VectorSource::stream;
    const bool fill_ones = data.source == VectorSource::ones;
    const bool compare = data.compare;
    std::uint8_t* const held = b_.data();  // B as it was before this step stores into it
    std::uint8_t* const store = current_->data();
    StreamBits stream_bits(stream_, bits_.position());
    std::array<VectorWord, kPiece> piece;
    std::size_t pieced = 0;
    char d = sdi_;
    char p = d;
    int ones = 0;
    for (int at = 0; at < n; at += 8) {
        const int count = std::min(8, n - at);
        // Saved before the store at the end of the round, as held and store are the same buffer in
        // a data step.
        const std::uint8_t was = held[at / 8];
        unsigned shifted = 0;
        if (count == 8) {
            // A whole byte: the vectors from the tables, the first of the phase then made its own.
            shifted = shift_in ? stream_bits.next8() : d == '1' ? 0xFFu : 0x00u;
            // The table needs the SDI level from before this byte, because each clock vector
            // carries the bit ahead of its own.
            eight_vectors(piece.data() + pieced, d == '1' ? 1u : 0u, shifted, was, compare);
            if (at == 0)
                piece[pieced] = with_column(with_column(piece[pieced], kSclkColumn, '0'), kSdiColumn,
                                            static_cast<char>('0' + (shifted >> 7)));
            pieced += 8;
            if (shift_in) {
                ones += std::popcount(shifted);
                // Bits go out from the top, so the lowest bit of the byte is the level SDI is left
                // at.
                d = static_cast<char>('0' + (shifted & 1u));
            }
            p = d;
        } else {
            // The bits are as random as the fuse maps: they are used as numbers, never tested by a branch.
            for (int j = 0; j < count; ++j) {
                if (shift_in) {
                    const unsigned one = stream_bits.next();
                    shifted |= one << (7 - j);
                    ones += static_cast<int>(one);
                    d = static_cast<char>('0' + one);
                }
                // "L" lies 4 above "H" in ASCII, so a held 1 subtracts 4 and gives "H", and a held
                // 0 gives "L".
                const char e = compare ? static_cast<char>('L' - ('L' - 'H') * (was >> (7 - j) & 1u)) : 'X';
                // Shifting in 1, 0, 1 against held 0, 1, 1 writes 0001L, 00C1H, 00C0H here, and
                // the closing clock after the loop adds 00C1X.
                piece[pieced++] = vector_word('0', '0', at + j == 0 ? '0' : 'C', at + j == 0 ? d : p, e);
                p = d;
            }
        }
        // Masks the bits this round covers: a count of 8 gives 0xFF, a count of 3 gives 0xE0. The
        // rest of a partly used last byte keeps its value.
        const auto touched = static_cast<std::uint8_t>(0xFF00u >> count);
        if (shift_in)
            store[at / 8] = static_cast<std::uint8_t>((store[at / 8] & ~touched) | shifted);
        else if (fill_ones)
            held[at / 8] = static_cast<std::uint8_t>(was | touched);
        // A round adds up to eight vectors, so the piece goes out once fewer than eight places are
        // left.
        if (pieced > kPiece - 8) {
            out_.emit_vectors(piece.data(), pieced);
            pieced = 0;
        }
    }
    out_.emit_vectors(piece.data(), pieced);
    if (jtag_) {
        vector('0', '1', '0', d, 'X'), vector('0', '1', '1', d, 'X');
        vector('0', '1', '0', d, 'X'), vector('0', '0', '0', d, 'X');
    } else {
        vector('0', '0', 'C', d, 'X');
    }
    // The bits were taken through a local reader, so the shared one is moved past them here.
    if (shift_in) bits_.skip(static_cast<std::uint64_t>(n));
    sdi_ = d;
    last_data_ones_ += ones;
}

// SCLK is clocked once with MODE low, then the wait line holds the pins for the pulse width; the
// MODE sequence after it ends the pulse. An erase time of 200 gives "N$ wait 200m".
void VectorWalk::pulse(After after) {
    emit_all({"0000X", "0010X", "0000X"});
    const int width = after == After::erase_pulse ? erase_ms_ : program_ms_;
    emit("N$ wait " + std::to_string(width) + "m");
    emit_all({"0000X", "0100X", "0101X", "N$ wait 500u", "0111X"});
    if (jtag_) emit("N$ wait 200u");
    emit_all({"0101X", "0100X", "0000X"});
}

// Brings the chain back to where the next instruction can be shifted in. A pulse does so by its
// own sequence, other steps by one state move.
void VectorWalk::after_step(After after, bool data_or_compare) {
    if (after == After::erase_pulse || after == After::program_pulse) {
        pulse(after);
        if (jtag_) {
            tap_state_ = 1;
            jtag_reentry();
        } else if (after == After::erase_pulse) {
            emit_all({"0000X", "0100X", "N$ wait 500u", "0110X", "0100X", "0000X"});
            state_move();
        }
        ready_ = true;
        return;
    }
    const bool wait = after == After::wait_30us;
    // Nothing is due when the chain is already ready, or after a bare instruction, whose data is
    // still to come.
    if (ready_ || (!data_or_compare && !wait)) return;
    if (wait) emit_all({"0000X", "0010X", "0000X", "N$ wait 30u"});
    state_move();
    ready_ = true;
}

}  // namespace torvex::ate
