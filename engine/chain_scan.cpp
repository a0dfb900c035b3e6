// ISP, JTAG and mixed-chain scans.
#include "engine/internal/chain_scan.h"

#include <cstdio>

#include "catalog/device_facts.h"
#include "engine/cable_tests.h"
#include "engine/instruction_layer.h"

namespace torvex {

namespace {

constexpr int kIspCodeBits = 8;
constexpr int kJtagIdBits = 32;
constexpr std::uint32_t kAllOnes32 = 0xFFFFFFFFu;
constexpr std::uint8_t kEndMark = 0xFF;  // the ones shifted in at SDI have come through
constexpr std::uint8_t kTdiHigh = 0x01;  // TDI high at rest while the JTAG scan reads

EngineResult fail(EngineContext& c, EngineResult code) {
    c.chain_length = 0;
    return code;
}

void store(EngineContext& c, int index, int row) {
    c.chain_map[static_cast<std::size_t>(index)] = static_cast<std::int8_t>(row);
}

// Whether a code read watches the status byte around each SDO read: done for the first code of a scan,
// where a status byte that changes (noise on an undriven line) makes the code 255.
enum class NoiseCheck { off, on };

// Eight bits least significant first, each read before its clock_pulse. With the noise check each bit
// is read three times before its clock and the bit's clock flushes them (a cable that sees SDO only as
// the answer to a clock needs it); a noisy bit ends the code there.
std::uint8_t read_isp_code(Signals& s, NoiseCheck noise) {
    std::uint8_t code = 0;
    if (noise == NoiseCheck::on) {
        for (int b = 0; b < kIspCodeBits; ++b) {
            const std::size_t before = s.sample();
            s.sample();
            s.sample();
            clock_pulse(s);
            const auto answers = s.flush();
            if (answers[before] != answers[before + 2]) return 0xFF;
            if (Signals::level(answers, before + 1)) code |= static_cast<std::uint8_t>(1u << b);
        }
        return code;
    }
    const std::size_t first = s.sample();
    clock_pulse(s);
    for (int b = 1; b < kIspCodeBits; ++b) {
        s.sample();
        clock_pulse(s);
    }
    const auto answers = s.flush();
    for (int b = 0; b < kIspCodeBits; ++b)
        if (Signals::level(answers, first + static_cast<std::size_t>(b))) code |= static_cast<std::uint8_t>(1u << b);
    return code;
}

// Eight bits least significant first, each followed by clock_1 (ones shifted in behind them).
std::uint8_t read_code_pushing_ones(Signals& s) {
    std::uint8_t code = 0;
    const std::size_t first = s.sample();
    clock_1(s);
    for (int b = 1; b < kIspCodeBits; ++b) {
        s.sample();
        clock_1(s);
    }
    const auto answers = s.flush();
    for (int b = 0; b < kIspCodeBits; ++b)
        if (Signals::level(answers, first + static_cast<std::size_t>(b))) code |= static_cast<std::uint8_t>(1u << b);
    return code;
}

std::optional<int> find_jtag_id_row(std::uint32_t value) {
    for (int row = 0; row < kDeviceTableRows; ++row) {
        const DeviceEntry& e = device_row(row);
        if ((e.device_code == kJtagIdDeviceCode || e.device_code == kJtagIdDeviceCodeAlt) && id_value(e) == value)
            return row;
    }
    return std::nullopt;
}

int bypass_placeholder_row() {
    int found = 0;
    for (int row = 0; row < kDeviceTableRows; ++row)
        if (device_row(row).device_code == kBypassPlaceholderCode) found = row;
    return found;
}

bool is_code(int row, std::uint16_t code) {
    return device_row(row).device_code == code;
}

void trace_chain(ChainDriver& d, const char* heading_format) {
    if (!d.trace.on()) return;
    const EngineContext& c = d.context;
    char text[96];
    std::snprintf(text, sizeof text, heading_format, static_cast<int>(c.chain_length));
    d.trace.line(text);
    for (int p = 1; p <= c.chain_length; ++p) {
        const std::string model(device_row(row_at_position(c, p)).model_name);
        std::snprintf(text, sizeof text, "    device % 2d = %s\n", p, model.c_str());
        d.trace.line(text);
    }
}

// The ISP scan proper, after the cable and power tests; the JTAG scan when no ISP device answers.
EngineResult scan_isp_chain(ChainDriver& d) {
    EngineContext& c = d.context;
    Signals s = d.signals();

    s.out(0x00);
    move_to_idle(d);
    s.out(0x00);
    c.chain_length = 0;

    for (;;) {
        const bool first = c.chain_length == 0;
        const std::uint8_t code = read_isp_code(s, first ? NoiseCheck::on : NoiseCheck::off);
        if (first && (code == 0 || code == 0xFF)) {
            // No ISP device answers: a JTAG chain, or nothing at all.
            const EngineResult r = get_jtagchain_elements(d);
            if (c.jtag_flag != 0) {
                move_to_idle(d);
                enter_jtag_mode(d);
                move_to_next_state(d);
            }
            return r;
        }
        if (code == 0) break;
        if (c.chain_length + 1 > kMaxChainLength) return fail(c, result::kTooManyChips);
        const auto row = find_device_row(code);  // an all-ones code finds row 0
        if (!row) return fail(c, result::kUnrecognizedDevice);
        ++c.chain_length;
        store(c, c.chain_length - 1, *row);
    }

    // Length check: the zeros shifted in behind the codes fill exactly 8 bits per device, then the ones
    // pushed in now come out.
    for (int device = 0; device < c.chain_length; ++device) {
        for (int b = 0; b < kIspCodeBits; ++b) {
            if (s.sdo()) return fail(c, result::kUnrecognizedDevice);
            clock_1(s);
        }
    }
    if (read_isp_code(s, NoiseCheck::off) != 0xFF) return fail(c, result::kUnrecognizedDevice);

    if (c.chain_length == 1) c.current_position = 1;
    trace_chain(d, "Found % 2d Chip in Daisy Chain:\n\n");
    move_to_next_state(d);
    return result::kOk;
}

}  // namespace

EngineResult get_daisychain_elements(ChainDriver& d) {
    Trace::Scope scope(d.trace, "get_daisychain_elements");
    EngineContext& c = d.context;
    c.jtag_flag = 0;
    if (!is_lpt_port(c.status_port, c.data_port)) return fail(c, result::kNoCable);  // no port: no I/O
    d.cable.chain_is_jtag(false);
    Signals s = d.signals();
    if (const EngineResult board = test_cable_and_power(s); board != result::kOk) return fail(c, board);
    const EngineResult r = scan_isp_chain(d);
    if (r == result::kOk || r == result::kNoCable || r == result::kNoPower) return r;
    // A scan that read nonsense because the board lost its power (or its cable) on the way says so, rather
    // than naming the chain: what it read came from lines nobody drove.
    if (const EngineResult board = test_cable_and_power(s); board != result::kOk) return fail(c, board);
    return r;
}

namespace {

// More bits than 60 devices' 8-bit ID registers hold: what is shifted in has come through by then.
constexpr int kProbeBits = kMaxChainLength * kIspCodeBits + 2 * kIspCodeBits;

// Shifts zeros, then ones, reading SDO before each clock; which levels it showed.
struct LevelsSeen {
    bool low = false;
    bool high = false;
};
void shift_zeros_then_ones(Signals& s, LevelsSeen& seen) {
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t first = s.sample();
        for (int b = 0; b < kProbeBits; ++b) {
            if (b > 0) s.sample();
            if (pass == 0)
                clock_0(s);
            else
                clock_1(s);
        }
        const auto answers = s.flush();
        for (int b = 0; b < kProbeBits; ++b)
            (Signals::level(answers, first + static_cast<std::size_t>(b)) ? seen.high : seen.low) = true;
    }
}

}  // namespace

std::optional<int> sdo_stuck_level(ChainDriver& d) {
    Trace::Scope scope(d.trace, "sdo_stuck_level");
    EngineContext& c = d.context;
    if (!is_lpt_port(c.status_port, c.data_port)) return std::nullopt;
    Signals s = d.signals();
    if (test_cable_and_power(s) != result::kOk) return std::nullopt;
    const std::int16_t jtag = c.jtag_flag;
    c.jtag_flag = 0;
    LevelsSeen seen;
    // ISP: in idle every device shifts its ID register, SDI in at the far end.
    s.out(0x00);
    move_to_idle(d);
    shift_zeros_then_ones(s, seen);
    // IEEE 1149.1: Test-Logic-Reset, Run-Test/Idle, then Shift-DR through the bypass or ID registers.
    move_to_idle(d);
    clock_pulse(s);
    clock_mode_pulse(s);
    clock_pulse(s);
    clock_pulse(s);
    shift_zeros_then_ones(s, seen);
    move_to_idle(d);
    c.jtag_flag = jtag;
    if (seen.low && seen.high) return std::nullopt;
    return seen.high ? 1 : 0;
}

EngineResult get_jtagchain_elements(ChainDriver& d) {
    Trace::Scope scope(d.trace, "get_jtagchain_elements");
    EngineContext& c = d.context;
    c.jtag_flag = 1;
    d.cable.chain_is_jtag(true);
    Signals s = d.signals();
    s.out(0x00);
    move_to_idle(d);      // Test-Logic-Reset, then Run-Test/Idle
    clock_mode_pulse(s);  // Select-DR
    clock_pulse(s);       // Capture-DR: IDCODE or the bypass bit (0) captured
    clock_pulse(s);       // Shift-DR

    c.chain_length = 0;
    s.out(kTdiHigh);
    bool bypass_seen = false;
    const int placeholder = bypass_placeholder_row();

    for (;;) {
        std::uint32_t value = 0;
        // The first bit tells an IDCODE register (its bit 0 is always 1) from a bypass bit; either way a
        // clock with TDI high follows it, so it is flushed with that clock.
        const std::size_t at = s.sample();
        s.sample();
        clock_1(s);
        s.out(kTdiHigh);
        const auto first = s.flush();
        if (Signals::level(first, at)) {
            if (Signals::level(first, at + 1)) value = 1;
            // An IDCODE register: the other 31 bits.
            const std::size_t rest = s.sample();
            for (int b = 1; b < kJtagIdBits; ++b) {
                if (b > 1) s.sample();
                clock_1(s);
                s.out(kTdiHigh);
            }
            const auto answers = s.flush();
            for (int b = 1; b < kJtagIdBits; ++b)
                if (Signals::level(answers, rest + static_cast<std::size_t>(b - 1))) value |= 1u << b;
            // A value of 0 would neither count nor end the list: SDO changed with no clock, which no device
            // does. Reading on could go on for ever on such a line.
            if (value == 0) return fail(c, result::kUnrecognizedDevice);
        } else {
            bypass_seen = true;
            if (c.chain_length + 1 > kMaxChainLength) return fail(c, result::kTooManyChips);
            ++c.chain_length;
            store(c, c.chain_length - 1, placeholder);
        }
        s.out(0x00);
        if (value == kAllOnes32) break;
        if (value != 0) {
            if (c.chain_length + 1 > kMaxChainLength) return fail(c, result::kTooManyChips);
            const auto row = find_jtag_id_row(value);
            if (!row) return fail(c, result::kUnrecognizedDevice);
            ++c.chain_length;
            store(c, c.chain_length - 1, *row);
        }
    }

    // Length check: shift zeros through every register the scan found, then 32 zeros must follow.
    for (int k = 0; k < c.chain_length; ++k) {
        const int row = c.chain_map[static_cast<std::size_t>(k)];
        const int clocks = is_code(row, kBypassPlaceholderCode) ? 1
                           : is_user_code_part(device_row(row)) ? kJtagIdBits
                                                                : 0;
        for (int i = 0; i < clocks; ++i) clock_pulse(s);
    }
    bool ones_left = false;
    const std::size_t tail = s.sample();
    for (int b = 0; b < kJtagIdBits; ++b) {
        if (b > 0) s.sample();
        clock_pulse(s);
    }
    const auto answers = s.flush();
    for (int b = 0; b < kJtagIdBits; ++b)
        ones_left = Signals::level(answers, tail + static_cast<std::size_t>(b)) || ones_left;
    if (ones_left) return fail(c, result::kUnrecognizedDevice);

    if (c.chain_length == 1) c.current_position = 1;
    clock_mode_pulse(s);  // leave Shift-DR
    c.tap_state = tap::kExit1Ir;
    move_to_next_state(d);  // to Run-Test/Idle

    EngineResult r = result::kOk;
    if (bypass_seen && c.chain_length > 0)
        r = get_bscanchain_elements(d);
    else
        trace_chain(d, "found % 2d chip in daisychain:\n\n");
    if (c.chain_length == 0 && r == result::kOk) {
        Signals again = d.signals();
        r = check_power(again) ? result::kChainEmpty : result::kNoPower;
    }
    return r;
}

EngineResult get_bscanchain_elements(ChainDriver& d) {
    Trace::Scope scope(d.trace, "get_bscanchain_elements");
    EngineContext& c = d.context;
    Signals s = d.signals();
    c.jtag_flag = 1;
    move_to_next_state(d);  // to Shift-IR

    // Devices in bypass get "verify bscan id", devices with an ID register the bypass code; entry 0 (the
    // SDO end) first, TMS high on the last bit of the last entry.
    auto instruction_of = [&](int k) {
        return is_code(c.chain_map[static_cast<std::size_t>(k)], kBypassPlaceholderCode) ? Instruction::verify_bscan_id
                                                                                         : Instruction::initialize;
    };
    c.jtag_flag = 0;
    for (int k = 0; k + 1 < c.chain_length; ++k) shift_instruction(d, instruction_of(k), c.chain_length - k);
    c.jtag_flag = 1;
    shift_instruction(d, instruction_of(c.chain_length - 1), 1);

    move_to_next_state(d);  // to Shift-DR

    // Every device's data register in turn: 8 bits of ISP code for a device in bypass, the one-bit bypass
    // register for the others. Reaching the chain length, the ones shifted in must come out as the end
    // mark; the walk never goes past the chain the JTAG scan found, so no index leaves the map and a
    // board that never shows the end mark cannot keep the scan going.
    int list_end = c.chain_length;
    for (int j = 0; j <= c.chain_length; ++j) {
        const bool at_end = j == c.chain_length;
        std::uint8_t value = 0;
        if (at_end || is_code(c.chain_map[static_cast<std::size_t>(j)], kBypassPlaceholderCode)) {
            value = read_code_pushing_ones(s);
        } else {
            clock_1(s);
        }
        if (at_end) {
            if (value != kEndMark) {
                c.jtag_flag = 0;
                return fail(c, result::kUnrecognizedDevice);
            }
            break;
        }
        if (value == 0) continue;
        if (value == kEndMark) {
            list_end = j;
            break;
        }
        const auto row = find_device_row(value);
        if (!row) {
            c.jtag_flag = 0;
            return fail(c, result::kUnrecognizedDevice);
        }
        store(c, j, *row);
    }

    if (list_end == 1) c.current_position = 1;
    trace_chain(d, "found % 2d chip in daisychain:\n\n");
    if (c.jtag_flag != 0) {
        clock_mode_pulse(s);  // leave Shift-DR
        move_to_next_state(d);
    }
    return result::kOk;
}

}  // namespace torvex
