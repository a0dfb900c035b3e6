// The chain stage: which kind of chain answers, how long it is, which devices it holds, and where it
// breaks when the pattern never comes back. A read that is off at speed is taken again slowed down.
#include <algorithm>

#include "catalog/device_table.h"
#include "doctor/internal/chain_read.h"
#include "doctor/internal/stages.h"
#include "doctor/internal/walk.h"

namespace torvex::doctor {

namespace {

// A device answering with `code` where the setup (when given) expects `expected_row`.
bool known_code(std::uint8_t code) {
    const auto row = find_device_row(code);
    return row && *row != 0;
}

// The ISP read holds the pattern after a whole number of ID registers.
std::optional<int> isp_length(const IspRead& r) {
    if (!r.offset || *r.offset == 0 || *r.offset % kIspCodeBits != 0) return std::nullopt;
    return static_cast<int>(*r.offset / kIspCodeBits);
}

// The read as the setup (or, without one, the device table) would have it.
bool isp_as_expected(const Session& s, const IspRead& r) {
    const auto n = isp_length(r);
    if (!n) return false;
    const auto codes = isp_codes(r, *n);
    if (!s.has_setup()) return std::all_of(codes.begin(), codes.end(), known_code);
    if (*n != s.expected_length()) return false;
    for (int i = 0; i < *n; ++i)
        if (codes[static_cast<std::size_t>(i)] !=
            isp_code_of_row(s.request.expected_rows[static_cast<std::size_t>(*n - 1 - i)]))
            return false;
    return true;
}

// The IEEE 1149.1 read: the captures of whole instruction registers up to the pattern, and as many
// bypass registers as instruction registers.
std::optional<int> jtag_length(const JtagRead& r) {
    if (!r.ir_offset || *r.ir_offset == 0 || *r.ir_offset % kIrBits != 0 || !r.bypass_offset) return std::nullopt;
    const int taps = static_cast<int>(*r.ir_offset / kIrBits);
    for (int t = 0; t < taps; ++t) {
        const std::size_t at = static_cast<std::size_t>(t) * kIrBits;
        if (r.ir_out[at] != 1 || r.ir_out[at + 1] != 0) return std::nullopt;
    }
    if (static_cast<int>(*r.bypass_offset) != taps) return std::nullopt;
    return taps;
}

bool jtag_as_expected(const Session& s, const JtagRead& r) {
    const auto n = jtag_length(r);
    return n && (!s.has_setup() || *n == s.expected_length());
}

// `through`: the registers the pattern was shifted through.
Finding constant_sdo(const Session& s, std::uint8_t level, std::size_t bits, const std::string& through) {
    const std::string sent = std::to_string(bits) + " bits of a known pattern shifted in, " + through + ": SDO read ";
    Finding f;
    const std::optional<int> last = s.has_setup() ? std::optional<int>(s.expected_length()) : std::nullopt;
    if (level == 1) {
        f = {.kind = FindingKind::held_in_reset,
             .evidence = sent + "1 every time (all ones: no device drives SDO)",
             .check =
                 "ispEN (TRST) at the devices first: held asserted it keeps every device out of ISP mode with "
                 "SDO high; then SDO at the cable (status pin 10) stuck high or open, and the last device"};
        f.alternatives = {{FindingKind::sdo_stuck, std::nullopt}, {FindingKind::sdo_float, std::nullopt}};
    } else {
        f = {.kind = FindingKind::sdo_stuck,
             .evidence = sent + "0 every time (all zeros: SDO held low)",
             .check =
                 "SDO at the cable (status pin 10) for a short to ground or an open line pulled low, and the "
                 "last device's SDO pin"};
        f.alternatives = {{FindingKind::sdo_float, std::nullopt}};
    }
    f.alternatives.push_back({FindingKind::dead_device, last});
    return f;
}

// Whether SDO follows SDI with MODE high (ISP devices pass SDI straight through then; nothing clocked).
bool passes_through(Probe& p) {
    bool follows = true;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t sdi = static_cast<std::uint8_t>(i & 1);
        p.set(1, sdi);
        follows = follows && p.sdo() == sdi;
    }
    p.set(0, 0);
    return follows;
}

// `answered` registers of `unit` bits came out before SDO settled at a level: the chain breaks before
// them. With a setup, the position of the break; the devices nearer SDI stay hidden.
void break_found(Session& s, int answered, std::uint8_t tail, std::size_t unit, const std::string& what) {
    const std::string seen = std::to_string(answered) + " " + what + " came out, then SDO stayed at " +
                             std::to_string(tail) + "; the pattern shifted in behind them never came back";
    if (!s.has_setup()) {
        s.add({.kind = FindingKind::dead_device,
               .evidence = seen + " (" + std::to_string(answered) + " devices answer between the break and SDO)",
               .check = "the device " + std::to_string(answered + 1) +
                        " places before SDO, or its SDO and the SDI "
                        "of the device after it; without a setup the position from SDI is not known",
               .alternatives = {{FindingKind::sdi_open, std::nullopt}}});
        return;
    }
    const int n = s.expected_length();
    if (answered >= n) {
        s.add({.kind = FindingKind::sdi_open,
               .evidence = seen + ": all " + std::to_string(n) + " devices of the setup answered",
               .check = "the cable's SDI (data pin 2) to the SDI of device 1: open, or not soldered"});
        return;
    }
    const int k = n - answered;
    Finding f{.kind = FindingKind::dead_device,
              .position = k,
              .evidence = seen + ": devices " + std::to_string(k + 1) + ".." + std::to_string(n) +
                          " answer, devices 1.." + std::to_string(k) + " are hidden behind the break",
              .check = "SDO of device " + std::to_string(k) + " / SDI of device " + std::to_string(k + 1) +
                       ", or device " + std::to_string(k) +
                       " itself (its supply, its clock pin, a part that does "
                       "not answer)"};
    // A device whose register reads all at the level SDO settled at cannot be told from the break.
    const unsigned tail_value = tail ? (1u << unit) - 1u : 0u;
    for (int p = k; p > 1; --p) {
        const int row = s.request.expected_rows[static_cast<std::size_t>(p - 1)];
        if (unit != kIspCodeBits || isp_code_of_row(row) != tail_value) break;
        f.alternatives.push_back({FindingKind::dead_device, p - 1});
    }
    s.add(std::move(f));
}

// The chain did not answer as a whole: where it stops, or which line it is.
void broken_chain(Session& s, const Bits& out, std::size_t unit, const std::string& what, bool isp) {
    if (const auto level = constant_level(out, 0)) {
        s.add(constant_sdo(s, *level, out.size(),
                           std::string("through the ") +
                               (isp ? "ISP ID registers in idle" : "IEEE 1149.1 instruction registers") +
                               " at speed and slowed"));
        return;
    }
    for (std::size_t t = unit; t < out.size(); t += unit) {
        const auto tail = constant_level(out, t);
        if (!tail) continue;
        bool registers = true;
        for (std::size_t at = 0; at < t && registers; at += unit)
            registers = isp ? known_code(static_cast<std::uint8_t>(bits_value(out, at, unit)))
                            : out[at] == 1 && out[at + 1] == 0;
        if (!registers) break;
        break_found(s, static_cast<int>(t / unit), *tail, unit, what);
        return;
    }
    if (!passes_through(s.probe)) {
        s.add({.kind = FindingKind::sdi_open,
               .evidence = "SDO changed while clocked, but nothing that came out was a device's register and the "
                           "pattern never came back; with MODE high SDO did not follow SDI",
               .check = "the cable's SDI (data pin 2) to the SDI of device 1: the devices take the clock but "
                        "never see what is sent"});
        return;
    }
    s.add({.kind = FindingKind::chain_length,
           .evidence = "the pattern shifted in never came back and what came out is no row of registers: " +
                       bits_text(out, 0, std::min<std::size_t>(out.size(), 48)) + " ...",
           .check = "every device's SDO to the next SDI, and the clock (SCLK/TCK) and MODE (TMS) lines at each "
                    "device"});
}

void signal_integrity(Session& s, const Bits& fast, const Bits& slow) {
    std::size_t first = 0;
    while (first < fast.size() && first < slow.size() && fast[first] == slow[first]) ++first;
    s.add({.kind = FindingKind::signal_integrity,
           .evidence = "at full speed the reads part from the slowed ones at bit " + std::to_string(first) + " (" +
                       bits_text(fast, first, 16) + " against " + bits_text(slow, first, 16) +
                       " with a 1 ms wait before each read); slowed down the chain reads as it should",
           .check = "SDO's edges at the cable: a long or unterminated cable, a weak driver, missing ground wires; "
                    "run the cable slower"});
    s.probe.set_slow(true);
}

void record_isp(Session& s, const IspRead& r, int n) {
    const auto from_sdo = isp_codes(r, n);
    s.codes.assign(from_sdo.rbegin(), from_sdo.rend());
    s.rows.assign(static_cast<std::size_t>(n), 0);
    s.step("chain", "ISP: the pattern came back after " + std::to_string(*r.offset) + " bits: " + std::to_string(n) +
                        " ID registers");
}

// A read that is not what the chain should give is taken again with SDO let settle before every read. When
// that one reads whole where the first did not, the first was off at speed. Otherwise the first read is
// kept: behind a break the devices never see the idle command, so only the first read shows their IDs.
template <class Read>
Read read_again_slowly(Session& s, const Read& fast, bool as_expected, Read (*walk)(Session&),
                       bool (*whole)(const Read&), const Bits& (*bits)(const Read&)) {
    if (as_expected) return fast;
    s.probe.set_slow(true);
    Read slow = walk(s);
    s.probe.set_slow(false);
    if (bits(slow) == bits(fast) || !whole(slow)) return fast;
    signal_integrity(s, bits(fast), bits(slow));
    return slow;
}

bool isp_whole(const IspRead& r) {
    return isp_length(r).has_value();
}
const Bits& isp_bits(const IspRead& r) {
    return r.out;
}
bool jtag_whole(const JtagRead& r) {
    return jtag_length(r).has_value();
}
const Bits& jtag_bits(const JtagRead& r) {
    return r.ir_out;
}

bool isp_chain(Session& s, const IspRead& fast) {
    const IspRead r = read_again_slowly(s, fast, isp_as_expected(s, fast), walk_isp, isp_whole, isp_bits);
    if (const auto n = isp_length(r)) {
        record_isp(s, r, *n);
        return true;
    }
    broken_chain(s, r.out, kIspCodeBits, "ID registers", true);
    return false;
}

// The pattern came back through the instruction registers and through the bypass registers, but the two
// do not fit TAPs of the table: their instruction registers are 5 bits and capture ...01.
void ir_length(Session& s, const JtagRead& r) {
    const int taps = static_cast<int>(*r.bypass_offset);
    std::optional<int> position;
    for (int t = 0; t < taps && !position; ++t) {
        const std::size_t at = static_cast<std::size_t>(t) * kIrBits;
        if (at + 1 >= r.ir_out.size() || r.ir_out[at] != 1 || r.ir_out[at + 1] != 0) position = taps - t;
    }
    std::string seen = "the pattern came back after " + std::to_string(*r.ir_offset) +
                       " bits of instruction register and through " + std::to_string(taps) + " bypass registers; " +
                       std::to_string(taps) + " TAPs of the device table hold " + std::to_string(taps * kIrBits) +
                       " bits";
    if (position)
        seen += "; the capture of the TAP at position " + std::to_string(*position) + " reads " +
                bits_text(r.ir_out, static_cast<std::size_t>(taps - *position) * kIrBits, kIrBits) +
                " where it must end in 01 (first bit read first: 1 0)";
    s.add({.kind = FindingKind::ir_length,
           .position = position,
           .evidence = seen,
           .check = "a TAP in the chain that is no device of the table (another instruction-register length), "
                    "or TDO of that TAP; the setup's device list"});
}

bool jtag_chain(Session& s, const JtagRead& fast) {
    const JtagRead r = read_again_slowly(s, fast, jtag_as_expected(s, fast), walk_jtag, jtag_whole, jtag_bits);
    const auto n = jtag_length(r);
    if (!n && r.ir_offset && r.bypass_offset) {
        ir_length(s, r);
        return false;
    }
    if (!n) {
        broken_chain(s, r.ir_out, kIrBits, "instruction-register captures", false);
        return false;
    }
    s.jtag = true;
    s.rows.assign(static_cast<std::size_t>(*n), 0);
    s.step("chain", "IEEE 1149.1: the instruction registers are " + std::to_string(*r.ir_offset) + " bits long (" +
                        std::to_string(*n) + " captures of 5 bits); the pattern came through " +
                        std::to_string(*r.bypass_offset) + " bypass registers");
    return true;
}

}  // namespace

bool check_chain(Session& s) {
    const IspRead isp = walk_isp(s);
    if (isp_length(isp) || !constant_level(isp.out, 0).value_or(0)) return isp_chain(s, isp);
    // All ones from the ID registers: an IEEE 1149.1 chain (its TDO stays high outside a shift), or SDO high.
    const JtagRead jtag = walk_jtag(s);
    if (constant_level(jtag.ir_out, 0) && constant_level(jtag.dr_out, 0)) {
        s.add(constant_sdo(s, 1, isp.out.size() + jtag.ir_out.size() + jtag.dr_out.size(),
                           "through the ISP ID registers in idle and through the IEEE 1149.1 instruction and bypass "
                           "registers"));
        return false;
    }
    return jtag_chain(s, jtag);
}

}  // namespace torvex::doctor
