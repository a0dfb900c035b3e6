// What the stream player and the failing-chip search do to the cable for one step: shifting a step's
// bits as an instruction, storing or passing over stored bits, the data phase (data in, SDO compared),
// the pulses, and the state moves between them. One write per SCLK edge and one per SDI change; one
// status read per compared bit.
#pragma once

#include <cstdint>
#include <vector>

#include "catalog/result.h"
#include "engine/chain_driver.h"
#include "stream/internal/compare_coverage.h"
#include "stream/step_model.h"
#include "stream/turbo_stream.h"

namespace torvex::stream {

enum class PulseAfter { none, verify, long_verify, erase, program };

// The pulse after a step whose role waits `wait` (the failing-chip search lengthens its verify).
constexpr PulseAfter pulse_after(Wait wait) {
    switch (wait) {
        case Wait::verify_pulse: return PulseAfter::verify;
        case Wait::erase_pulse: return PulseAfter::erase;
        case Wait::program_pulse: return PulseAfter::program;
        case Wait::none: break;
    }
    return PulseAfter::none;
}

// What one step did; decides how it is finished.
struct StepRecord {
    int step = -1;            // the step's number; body steps (9 and on) are counted for the coverage
    bool data_phase = false;  // clocked through a data register (data in, compared, or both)
    PulseAfter pulse = PulseAfter::none;
    std::uint16_t pulse_ms = 0;
    int failures = 0;
    EngineResult code = result::kOk;
};

class BitBuffer {
public:
    explicit BitBuffer(std::size_t bits) : bytes_(bits / 8 + 1, 0) {}
    bool get(std::size_t s) const { return ((bytes_[s / 8] >> (7 - s % 8)) & 1u) != 0; }
    void set(std::size_t s, bool v) {
        const auto mask = static_cast<std::uint8_t>(1u << (7 - s % 8));
        bytes_[s / 8] =
            v ? static_cast<std::uint8_t>(bytes_[s / 8] | mask) : static_cast<std::uint8_t>(bytes_[s / 8] & ~mask);
    }
    void fill_ones(std::size_t bits) {
        for (std::size_t k = 0; k <= bits / 8 && k < bytes_.size(); ++k) bytes_[k] = 0xFF;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// Where SDI comes from in a data phase.
enum class DataIn {
    kept,    // the level stays as it is (a read that shifts nothing in)
    stream,  // the next stored bits, each also kept in the phase's buffer
    ones,    // held at 1 (JTAG identification checks, the chip search's blank check)
};

// What a data phase does besides clocking.
struct DataPhase {
    DataIn in = DataIn::kept;
    BitBuffer* keep = nullptr;  // DataIn::stream: where the bits shifted in are kept
    bool compare = false;       // SDO against B, bit by bit
};

class StepMachine {
public:
    // Throws std::bad_alloc when the two buffers cannot be had.
    StepMachine(ChainDriver& driver, const TurboStream& stream);

    const TurboStream& stream() const { return stream_; }
    StreamBitReader& reader() { return reader_; }
    ChainDriver& driver() { return d_; }
    bool jtag() const { return d_.jtag(); }

    // The step's bits to the chain (an instruction for every chip), then, when the chain expects one, the
    // move to the next state. `chip` >= 0: only that chip's five bits come from the stream, the others get
    // 00000 (ISP) or 11111 (JTAG).
    void shift(int length, StepRecord& step, int chip = -1);
    void shift_with_pulse(int length, StepRecord& step, PulseAfter pulse, std::uint16_t ms = 0, int chip = -1);
    // The body steps the play and the chip search do alike: instructions, the address and a separate
    // read-back. False for the other kinds.
    bool common_body_step(int step, const StepRole& role, int length, StepRecord& rec);
    void pass_over(int length) { reader_.skip(static_cast<std::uint64_t>(length)); }
    void store(BitBuffer& buffer, int length);
    // Bits a separate read-back compares: the data verified last, or in the blank check every row the
    // group checks.
    int read_back_length(int step) const;
    // A blank-check data step: the data-shift instruction before it in its group selected the data
    // registers (the first group selects none before its even read).
    bool registers_selected(int step) const;
    // n clocks through the data (or address, or identification) registers, SDI and SDO as `phase` says.
    void data_phase(int step, int n, const DataPhase& phase, StepRecord& rec);
    // The pulse due, the state move, the ready flag.
    void finish(StepRecord& step);

    BitBuffer a, b;
    CompareCoverage coverage;
    bool ready = true;
    bool pending = false;  // a verify read waits to be shifted out
    int remembered = 0;    // length of the last data step
    int ones = 0;          // 1 bits shifted in by the last data step

private:
    void out(std::uint8_t v) { signals_.out(v); }
    void level(std::uint8_t bit) {
        if (bit == sdi_) return;
        sdi_ = bit;
        out(bit);
    }
    void clock(bool leave_shift);
    void compare_bit(int step, std::size_t s, bool matches, StepRecord& rec);
    void end_signature_run(StepRecord& rec);

    ChainDriver& d_;
    Signals signals_;
    const TurboStream& stream_;
    StreamBitReader reader_;
    std::uint8_t sdi_ = 0;
    bool in_run_ = false;  // signature compare: inside a run of mask-1 bits
    bool run_ok_ = true;
    std::vector<std::uint8_t> expected_;  // a data phase's expected bits, compared once it is flushed
};

}  // namespace torvex::stream
