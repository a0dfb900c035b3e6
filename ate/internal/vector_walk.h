// The walk over a stream's steps that writes one vector per port state: the named sequences, the
// prologue, the step walk with its splits and continuation preambles, and the epilogue.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ate/generator.h"
#include "ate/internal/vector_output.h"
#include "stream/step_model.h"
#include "stream/turbo_stream.h"

namespace torvex::ate {

// What to do after a step's bits.
enum class After { nothing, erase_pulse, program_pulse, wait_30us };

// What follows a step whose role waits `wait`: the verify's wait is 30 us of the tester's clock.
constexpr After after_of(stream::Wait wait) {
    switch (wait) {
        case stream::Wait::erase_pulse: return After::erase_pulse;
        case stream::Wait::program_pulse: return After::program_pulse;
        case stream::Wait::verify_pulse: return After::wait_30us;
        case stream::Wait::none: break;
    }
    return After::nothing;
}

// Where the SDI of a data phase comes from and what B holds.
enum class VectorSource {
    none,    // SDI kept: a compare alone
    stream,  // the next stored bits, kept in the current buffer (data, address)
    ones,    // blank check: nothing shifted in, B all ones (erased rows)
};

// A step's data phase: its source, whether SDO is compared, and whether a selected register is clocked
// through without either.
struct VectorData {
    VectorSource source = VectorSource::none;
    bool compare = false;
    bool clock_through = false;
};

// Re-opens the output at a split: closer, next file, header copy. 0 or the failure's code.
using SplitHook = std::function<EngineResult()>;

class VectorWalk {
public:
    VectorWalk(const stream::TurboStream& stream, const VectorOptions& options, VectorOutput& out);

    void prologue(std::string_view timestamp);
    // Steps 0 to S; stops at the first failed split, or with -34 before a step when `stop` says so.
    EngineResult walk_steps(const SplitHook& split, const VectorProgress& progress, const GenerationStop& stop,
                            std::int32_t max_per_file);
    void epilogue(std::string_view timestamp);
    // The preamble that lets the file starting at step `i` play alone.
    void write_continuation(int i);

    // Named sequences.
    void reset_sequence();
    void jtag_reentry();
    void state_move();
    void verify_id_instruction(bool jtag_mode);
    void bscan_enable();

private:
    void emit(std::string_view line) { out_.emit_line(line); }
    void emit_all(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines) emit(line);
    }
    void vector(char ispen, char mode, char sclk, char sdi, char sdo) { out_.emit_vector(ispen, mode, sclk, sdi, sdo); }
    void walk_step(int i);
    void shift_bits(int i, std::uint16_t length);
    void read_bits(std::uint16_t length);
    void data_and_compare(int i, int n, const VectorData& data);
    void plain_data_and_compare(int n, const VectorData& data);
    void after_step(After after, bool data_or_compare);
    void pulse(After after);
    bool slow_window(int i) const;
    int read_back_length(int i) const;
    // Continuation preamble pieces.
    void preamble_shift(std::uint16_t length);
    void preamble_data(int n, bool from_stream);
    void preamble_level(char sdi);
    void preamble_after_shift(bool wait);
    void preamble_after_data(bool wait);

    const stream::TurboStream& stream_;
    VectorOutput& out_;
    std::vector<std::uint64_t> offsets_;
    stream::StreamBitReader bits_;
    bool jtag_;
    int devices_;
    int erase_ms_;
    int program_ms_;
    int last_step_;
    int blank_check_end_;
    bool verify_;

    std::vector<std::uint8_t> a_;
    std::vector<std::uint8_t> b_;
    std::vector<std::uint8_t>* current_ = &a_;
    bool ready_ = true;
    bool data_seen_ = false;
    bool slow_clock_ = false;
    int last_data_length_ = 0;  // L
    int last_data_ones_ = 0;    // K
    int tap_state_ = 0;
    char sdi_ = '0';      // d, the SDI level kept between data bits
    bool level_ = false;  // continuation preamble: SDI last driven high
};

}  // namespace torvex::ate
