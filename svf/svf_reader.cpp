// The SVF statement reader: each command's parameters, and what SVF carries from one statement to the
// next (TDI, MASK and SMASK of each scan kind while its length stays, header and trailer patterns, the end
// states of scans, the run and end state of RUNTEST).
#include "svf/svf_reader.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "svf/internal/svf_bits.h"
#include "svf/internal/svf_tokens.h"

namespace torvex::svf {

namespace {

// What one scan kind (SIR, SDR, HIR, TIR, HDR, TDR) remembers.
struct Pattern {
    // Starts at 0, so the first statement of a kind with any other length never counts as a repeat
    // and has to give its TDI.
    std::uint32_t length = 0;
    Bits tdi, mask, smask;
    Bits tdo;  // headers and trailers keep theirs; SIR and SDR compare only with their own
};

struct Fault {
    int line;
    std::string reason;
};

// Statements must go through one reader in file order. A refused statement can leave its changes
// behind (a RUNTEST stores its run state before the rest is checked), so reading must not go on
// after a fault.
class StatementReader {
public:
    std::expected<Statement, Fault> read(const StatementWords& s);

private:
    std::expected<void, Fault> read_pattern(const StatementWords& s, Pattern& p, bool keeps_tdo);
    std::expected<void, Fault> read_runtest(const StatementWords& s, RunTest& run);
    Scan join(const Pattern& header, const Pattern& body, const Pattern& trailer, TapState end) const;

    Pattern sir_, sdr_, hir_, tir_, hdr_, tdr_;
    TapState endir_ = TapState::idle, enddr_ = TapState::idle;
    TapState run_state_ = TapState::idle, run_end_ = TapState::idle;
    std::optional<double> frequency_;  // of TCK, from the last FREQUENCY; none: as fast as the cable goes
};

struct CommandName {
    std::string_view name;
    Command command;
};
// Names are compared exactly and in upper case, which works because the splitter has already
// raised every word outside parentheses.
constexpr CommandName kCommands[] = {
    {"SIR", Command::sir},
    {"SDR", Command::sdr},
    {"HIR", Command::hir},
    {"TIR", Command::tir},
    {"HDR", Command::hdr},
    {"TDR", Command::tdr},
    {"RUNTEST", Command::runtest},
    {"STATE", Command::state},
    {"ENDIR", Command::endir},
    {"ENDDR", Command::enddr},
    {"FREQUENCY", Command::frequency},
    {"TRST", Command::trst},
};

// Parses in 64 bits, so the limit is tested before the value is narrowed. from_chars takes no sign
// or blank for an unsigned type, and the test of stop refuses a tail, as in "8X" or "12.5".
std::expected<std::uint32_t, std::string> length_of(const Word& w) {
    std::uint64_t value = 0;
    const char* end = w.text.data() + w.text.size();
    const auto [stop, error] = std::from_chars(w.text.data(), end, value);
    if (w.value || w.text.empty() || error != std::errc() || stop != end)
        return std::unexpected("'" + w.text + "' is no bit length");
    if (value > kMaxScanBits) return std::unexpected("a scan of " + w.text + " bits is longer than this player takes");
    return static_cast<std::uint32_t>(value);
}

// Takes forms such as "250", "0.01" and "1E6". from_chars also reads INF and NAN as numbers, hence
// the isfinite test. A leading plus sign is refused, though one in the exponent is fine.
std::expected<double, std::string> real_of(const Word& w) {
    double value = 0;
    const char* end = w.text.data() + w.text.size();
    const auto [stop, error] = std::from_chars(w.text.data(), end, value);
    if (w.value || w.text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0)
        return std::unexpected("'" + w.text + "' is no number");
    return value;
}

// Empty for a parenthesised value, an unknown name or a state that is not stable. read_runtest
// relies on this to tell a leading run state from a count: "100" gives nothing and is then read as
// a number.
std::optional<TapState> stable_state(const Word& w) {
    if (w.value) return std::nullopt;
    const auto state = state_of_name(w.text);
    if (state && is_stable(*state)) return state;
    return std::nullopt;
}

void append(Bits& to, const Bits& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// Collects the parameters in locals and touches p only after the last check, so a refused
// statement leaves the remembered pattern as it was.
std::expected<void, Fault> StatementReader::read_pattern(const StatementWords& s, Pattern& p, bool keeps_tdo) {
    if (s.words.size() < 2) return std::unexpected(Fault{s.line, "the bit length is missing"});
    auto length = length_of(s.words[1]);
    if (!length) return std::unexpected(Fault{s.words[1].line, length.error()});
    std::optional<Bits> tdi, tdo, mask, smask;
    // From word 2 on, names and values alternate, in any order of names. "SDR 8 TDI (A5) MASK
    // (0F)" has six words, with keys at 2 and 4.
    for (std::size_t i = 2; i < s.words.size(); i += 2) {
        const Word& key = s.words[i];
        if (key.value || i + 1 >= s.words.size() || !s.words[i + 1].value)
            return std::unexpected(Fault{key.line, "expected TDI, TDO, MASK or SMASK followed by a value in '(' ')'"});
        std::optional<Bits>* slot = key.text == "TDI"     ? &tdi
                                    : key.text == "TDO"   ? &tdo
                                    : key.text == "MASK"  ? &mask
                                    : key.text == "SMASK" ? &smask
                                                          : nullptr;
        if (slot == nullptr) return std::unexpected(Fault{key.line, "'" + key.text + "' is no scan parameter"});
        // The optional, not the number of bits, records that a parameter was given, so a repeat is
        // caught even if the first value held no bits.
        if (slot->has_value()) return std::unexpected(Fault{key.line, key.text + " is given twice"});
        auto bits = bits_of_hex(s.words[i + 1].text, *length);
        if (!bits) return std::unexpected(Fault{s.words[i + 1].line, key.text + ": " + bits.error()});
        *slot = std::move(*bits);
    }
    // Taken before p.length changes below, because it decides what may be carried over from the
    // previous statement.
    const bool same_length = *length == p.length;
    // With no TDI and an unchanged nonzero length no branch runs, and the earlier TDI stays. A
    // length of 0 needs no TDI and drops the old one.
    if (tdi) {
        p.tdi = std::move(*tdi);
    } else if (!same_length && *length != 0) {
        return std::unexpected(Fault{s.line, "TDI is missing, and no earlier " + s.words[0].text + " of " +
                                                 std::to_string(*length) + " bits gives it"});
    } else if (*length == 0) {
        p.tdi.clear();
    }
    // After "SDR 8 TDI (A5) MASK (0F)", another SDR of 8 bits keeps the mask 0F, while an SDR of
    // 16 bits without MASK gets 16 ones and so compares every bit.
    p.mask = mask ? std::move(*mask) : same_length ? p.mask : Bits(*length, 1);
    p.smask = smask ? std::move(*smask) : same_length ? p.smask : Bits(*length, 1);
    // For SIR and SDR an omitted TDO has to clear the old one, or join would compare this scan
    // with the answer of an earlier one. A header or trailer loses its TDO only when its length
    // changes.
    if (tdo)
        p.tdo = std::move(*tdo);
    else if (!keeps_tdo || !same_length)
        p.tdo.clear();
    p.length = *length;
    return {};
}

// Index i moves past each optional part in a fixed order: run state, TCK count, time with MAXIMUM,
// ENDSTATE. For "RUNTEST IDLE 100 TCK 0.01 SEC ENDSTATE IDLE" it goes 1, 2, 4, 6, 8, and 8 is the
// number of words, so nothing is left over.
std::expected<void, Fault> StatementReader::read_runtest(const StatementWords& s, RunTest& run) {
    const auto& w = s.words;
    std::size_t i = 1;
    bool count_given = false, time_given = false;
    if (i < w.size()) {
        if (auto state = stable_state(w[i])) {
            run_state_ = *state;
            run_end_ = *state;  // a run state given is also the end state unless ENDSTATE says otherwise
            ++i;
        }
    }
    // A count and a time both begin with a number, so the unit after it tells which one this is.
    if (i + 1 < w.size() && (w[i + 1].text == "TCK" || w[i + 1].text == "SCK") && !w[i + 1].value) {
        if (w[i + 1].text == "SCK")
            return std::unexpected(Fault{w[i + 1].line, "SCK: the cable gives no system clock, only TCK"});
        // Read as a real, so "1E3" is 1000 clocks, while "2.5" fails the floor test. The upper
        // limit is checked before the cast to an integer.
        auto count = real_of(w[i]);
        if (!count || *count != std::floor(*count) || *count > static_cast<double>(kMaxRunTestTck))
            return std::unexpected(Fault{w[i].line, "'" + w[i].text + "' is no TCK count (0 to 4294967295)"});
        run.tck = static_cast<std::uint64_t>(*count);
        // A count at a slow FREQUENCY is a wait too, bounded as one given in seconds is.
        if (frequency_ && *count / *frequency_ > kMaxRunTestSeconds) {
            char rate[32];
            std::snprintf(rate, sizeof rate, "%g", *frequency_);
            return std::unexpected(
                Fault{w[i].line, w[i].text + " TCK at " + rate + " Hz take more than a day (the FREQUENCY in force)"});
        }
        count_given = true;
        i += 2;
    }
    // Tried after the count has been passed, so a RUNTEST may give both: "100 TCK 0.01 SEC" fills
    // run.tck and run.min_seconds.
    if (i + 1 < w.size() && w[i + 1].text == "SEC" && !w[i + 1].value) {
        auto seconds = real_of(w[i]);
        if (!seconds || *seconds > kMaxRunTestSeconds)
            return std::unexpected(Fault{w[i].line, "'" + w[i].text + "' is no time in seconds (at most a day)"});
        run.min_seconds = *seconds;
        time_given = true;
        i += 2;
        // Recognised only straight after a minimum time. It needs two more words, the number and
        // its SEC, and real_of has already accepted that number when it is read again below.
        if (i < w.size() && w[i].text == "MAXIMUM") {
            if (i + 2 >= w.size() || w[i + 2].text != "SEC" || !real_of(w[i + 1]))
                return std::unexpected(Fault{w[i].line, "MAXIMUM needs a time and SEC"});
            run.max_seconds = *real_of(w[i + 1]);
            i += 3;
        }
    }
    if (!count_given && !time_given)
        return std::unexpected(Fault{s.line, "RUNTEST needs a TCK count or a time in SEC"});
    // Changes the end state alone. After "RUNTEST IDLE 1 TCK ENDSTATE DRPAUSE", a plain "RUNTEST 1
    // TCK" runs in IDLE and ends in DRPAUSE again, but "RUNTEST IDLE 1 TCK" ends in IDLE.
    if (i < w.size() && w[i].text == "ENDSTATE" && !w[i].value) {
        if (i + 1 >= w.size() || !stable_state(w[i + 1]))
            return std::unexpected(Fault{w[i].line, "ENDSTATE needs IRPAUSE, DRPAUSE, RESET or IDLE"});
        run_end_ = *stable_state(w[i + 1]);
        i += 2;
    }
    // Whatever the parts above did not take ends up here, including parts in the wrong order, such
    // as a TCK count after the time.
    if (i < w.size()) return std::unexpected(Fault{w[i].line, "'" + w[i].text + "' does not belong in RUNTEST"});
    run.run_state = run_state_;
    run.end_state = run_end_;
    return {};
}

// Copies the bits, so a later change to a header or trailer does not reach scans already joined.
Scan StatementReader::join(const Pattern& header, const Pattern& body, const Pattern& trailer, TapState end) const {
    Scan scan;
    scan.end_state = end;
    append(scan.tdi, header.tdi);
    append(scan.tdi, body.tdi);
    append(scan.tdi, trailer.tdi);
    // Without a TDO of its own the scan compares nothing, even if the header or trailer has one;
    // expected and mask then stay empty.
    if (body.tdo.empty()) return scan;
    for (const Pattern* p : {&header, &body, &trailer}) {
        // A part without TDO still fills its places, with mask 0, so that index n means the same
        // bit in tdi, expected and mask. With a 3-bit header lacking TDO and an 8-bit body, the
        // body's answer starts at index 3.
        if (p->tdo.empty()) {
            scan.expected.insert(scan.expected.end(), p->length, 0);
            scan.mask.insert(scan.mask.end(), p->length, 0);
        } else {
            append(scan.expected, p->tdo);
            append(scan.mask, p->mask);
        }
    }
    return scan;
}

// Needs at least one word in s, which split_statements ensures by refusing a bare ';'.
std::expected<Statement, Fault> StatementReader::read(const StatementWords& s) {
    Statement st;
    st.line = s.line;
    const Word& head = s.words.front();
    const CommandName* found = nullptr;
    for (const CommandName& c : kCommands)
        if (!head.value && head.text == c.name) found = &c;
    if (found == nullptr) {
        if (head.text == "PIO" || head.text == "PIOMAP")
            return std::unexpected(Fault{head.line, head.text + ": the cable drives no parallel test pins"});
        return std::unexpected(Fault{head.line, "'" + head.text + "' is no SVF command"});
    }
    st.command = found->command;
    const auto& w = s.words;
    switch (st.command) {
        case Command::sir:
        case Command::sdr: {
            const bool ir = st.command == Command::sir;
            // A reference, so what read_pattern stores is there for the next statement of the same
            // kind.
            Pattern& body = ir ? sir_ : sdr_;
            if (auto r = read_pattern(s, body, false); !r) return std::unexpected(r.error());
            const Pattern& header = ir ? hir_ : hdr_;
            const Pattern& trailer = ir ? tir_ : tdr_;
            // Widened first, so that the sum of three 32-bit lengths cannot wrap round and slip
            // under the limit.
            if (static_cast<std::uint64_t>(header.length) + body.length + trailer.length > kMaxScanBits)
                return std::unexpected(Fault{s.line, "the scan with its header and trailer is too long"});
            // Counts the body only: with a 3-bit header and an 8-bit body it is 8, while scan.tdi
            // holds 11 bits.
            st.own_bits = body.length;
            st.scan = join(header, body, trailer, ir ? endir_ : enddr_);
            return st;
        }
        case Command::hir:
        case Command::tir:
        case Command::hdr:
        case Command::tdr: {
            Pattern& p = st.command == Command::hir   ? hir_
                         : st.command == Command::tir ? tir_
                         : st.command == Command::hdr ? hdr_
                                                      : tdr_;
            // The statement itself gets no scan; the pattern takes effect when a later SIR or SDR
            // is joined.
            if (auto r = read_pattern(s, p, true); !r) return std::unexpected(r.error());
            st.own_bits = p.length;
            return st;
        }
        case Command::runtest:
            if (auto r = read_runtest(s, st.run); !r) return std::unexpected(r.error());
            return st;
        case Command::state:
            if (w.size() < 2) return std::unexpected(Fault{s.line, "STATE needs at least its end state"});
            for (std::size_t i = 1; i < w.size(); ++i) {
                const auto state = w[i].value ? std::nullopt : state_of_name(w[i].text);
                if (!state) return std::unexpected(Fault{w[i].line, "'" + w[i].text + "' is no TAP state"});
                st.path.push_back(*state);
            }
            // States along the way may be unstable; only the last must be one where the TAP can
            // stay. The path is not empty here, since at least two words were required.
            if (!is_stable(st.path.back()))
                return std::unexpected(Fault{w.back().line, "STATE must end in IRPAUSE, DRPAUSE, RESET or IDLE"});
            return st;
        case Command::endir:
        case Command::enddr: {
            if (w.size() != 2 || !stable_state(w[1]))
                return std::unexpected(Fault{s.line, head.text + " needs one of IRPAUSE, DRPAUSE, RESET, IDLE"});
            // Applies to scans read from now on; each earlier one already holds its own end state.
            const TapState state = *stable_state(w[1]);
            (st.command == Command::endir ? endir_ : enddr_) = state;
            st.path.push_back(state);
            return st;
        }
        case Command::frequency:
            // Either the command alone or exactly number and HZ. Zero is refused, which also keeps
            // the division by the rate in read_runtest defined.
            if (w.size() != 1 && (w.size() != 3 || w[2].text != "HZ" || !real_of(w[1]) || *real_of(w[1]) <= 0))
                return std::unexpected(Fault{s.line, "FREQUENCY takes a frequency and HZ, or nothing"});
            if (w.size() == 3) st.frequency_hz = *real_of(w[1]);
            frequency_ = st.frequency_hz;
            return st;
        case Command::trst: {
            const std::string_view mode = w.size() == 2 && !w[1].value ? std::string_view(w[1].text) : "";
            if (mode == "ON")
                st.trst = TrstMode::on;
            else if (mode == "OFF")
                st.trst = TrstMode::off;
            else if (mode == "Z")
                st.trst = TrstMode::z;
            else if (mode == "ABSENT")
                st.trst = TrstMode::absent;
            else
                return std::unexpected(Fault{s.line, "TRST takes ON, OFF, Z or ABSENT"});
            return st;
        }
    }
    // Every command in kCommands returns from its case above; this answers for one added to the
    // table without a case.
    return std::unexpected(Fault{s.line, "unknown command"});
}

std::expected<File, ReadError> read_svf(std::span<const char> text) {
    if (text.size() > kMaxSvfFileBytes)
        return std::unexpected(ReadError{0, "the file is larger than " + std::to_string(kMaxSvfFileBytes) + " bytes"});
    auto statements = split_statements(text);
    if (!statements) return std::unexpected(statements.error());
    File file;
    StatementReader reader;
    // Counts stored bits, not text: a short "SDR 1000000;" that reuses its TDI adds another
    // 1000000 each time, and a comparing scan adds three times its length. So the limit on file
    // size alone would not bound memory.
    std::uint64_t held = 0;
    for (const StatementWords& s : *statements) {
        auto st = reader.read(s);
        if (!st) return std::unexpected(ReadError{st.error().line, st.error().reason});
        held += st->scan.tdi.size() + st->scan.expected.size() + st->scan.mask.size();
        if (held > kMaxFileScanBits)
            return std::unexpected(ReadError{
                s.line, "the file's scans hold more than " + std::to_string(kMaxFileScanBits) + " bits in all"});
        file.statements.push_back(std::move(*st));
    }
    return file;
}

}  // namespace torvex::svf
