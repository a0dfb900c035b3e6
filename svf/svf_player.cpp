// The SVF player's statement loop.
#include "svf/svf_player.h"

#include <algorithm>
#include <cmath>

#include "svf/internal/svf_bits.h"
#include "svf/internal/tap_paths.h"

namespace torvex::svf {

namespace {

// Lines that drive nothing: the walk before a play, and svf info.
class CountingLines final : public JtagLines {
public:
    bool cycle(bool, bool, bool) override { return false; }
    // Overridden because the base version loops over cycle(), and one RUNTEST may ask for billions
    // of clocks.
    void cycles(std::uint64_t, bool) override {}
    void set_trst(bool) override {}
    void wait_us(std::uint64_t) override {}
};

// Plays one file once: the tracked state, the frequency and the counts carry over from statement
// to statement, so each run takes a new Player. The dry walk and the real play share this code,
// which is why the walk meets the same STATE faults the play would.
class Player {
public:
    Player(JtagLines& lines, bool compare, const PlayControl& control = {})
        : lines_(lines), compare_(compare), control_(control) {}

    PlayOutcome run(const File& file) {
        PlayOutcome out;
        // The start state given here does not matter, since the path to RESET is five TMS-high
        // clocks from anywhere. What clock() tracks meanwhile is a guess, so the state is set once
        // they are done.
        for (bool tms : tms_path(TapState::idle, TapState::reset)) clock(tms);
        state_ = TapState::reset;
        const std::size_t total = file.statements.size();
        for (const Statement& st : file.statements) {
            // Asked before the statement is counted or reported, so a stopped play counts only
            // statements that ran.
            if (control_.stop && control_.stop()) {
                out.stopped_before = st.line;
                break;
            }
            if (control_.progress) control_.progress(stats_.statements, total);
            ++stats_.statements;
            if (!step(st, out)) break;
        }
        if (control_.progress && out.ok()) control_.progress(total, total);
        // Copied after the loop, so an outcome with a fault, a mismatch or a stop carries its
        // counts too.
        out.stats = stats_;
        return out;
    }

private:
    void clock(bool tms) {
        lines_.cycle(tms, false, false);
        ++stats_.tck_cycles;
        state_ = next_state(state_, tms);
    }
    void move_to(TapState target) {
        // No clocks when the TAP is already at the target, except for RESET, which takes its five
        // each time.
        for (bool tms : tms_path(state_, target)) clock(tms);
        state_ = target;
    }

    bool step(const Statement& st, PlayOutcome& out) {
        switch (st.command) {
            case Command::sir:
            case Command::sdr: return scan(st, out);
            case Command::runtest: run_test(st.run); return true;
            case Command::state: return walk(st, out);
            // Sets no clock rate on the lines; it only lets run_test turn a TCK count into time.
            // An empty value drops the rate again.
            case Command::frequency: frequency_ = st.frequency_hz; return true;
            case Command::trst:
                lines_.set_trst(st.trst == TrstMode::on);
                // An asserted TRST resets the TAP without a clock, so the tracked state has to be
                // set by hand.
                if (st.trst == TrstMode::on) state_ = TapState::reset;
                return true;
            default: return true;  // headers, trailers and end states are in the scans already
        }
    }

    bool scan(const Statement& st, PlayOutcome& out) {
        const Scan& s = st.scan;
        const bool ir = st.command == Command::sir;
        const std::size_t n = s.tdi.size();
        stats_.scan_bits += n;
        // A scan without bits must not enter the shift state, as leaving it takes a clock that
        // shifts one bit.
        if (n == 0) {
            move_to(s.end_state);
            return true;
        }
        move_to(ir ? TapState::irshift : TapState::drshift);
        if (!s.expected.empty()) ++stats_.compared_scans;
        const bool sample = compare_ && !s.expected.empty();
        // An empty vector tells shift() not to sample TDO.
        Bits read(sample ? n : 0, 0);
        lines_.shift(s.tdi, read);
        stats_.tck_cycles += n;
        // The last bit goes out with TMS high, which takes the TAP to Exit1. The shift bypasses
        // clock(), so the state and the clock count are updated here.
        state_ = ir ? TapState::irexit1 : TapState::drexit1;
        // Done before the compare, so that a mismatch still leaves the bus in the scan's end
        // state.
        move_to(s.end_state);
        if (!sample) return true;
        for (std::size_t i = 0; i < n; ++i) {
            if (s.mask[i] && read[i] != s.expected[i]) {
                out.mismatch = Mismatch{st.line, st.command, s.expected, read, s.mask};
                return false;
            }
        }
        return true;
    }

    void run_test(const RunTest& r) {
        move_to(r.run_state);
        // TMS must hold the TAP where it is: high keeps RESET, low keeps IDLE and the two pause
        // states.
        lines_.cycles(r.tck, r.run_state == TapState::reset);
        stats_.tck_cycles += r.tck;
        double seconds = r.min_seconds;
        // The longer of the two times counts: 500000 clocks at 1 MHz with a minimum of 0.25 s give
        // 0.5 s. The wait follows the clocks, so the time is kept however fast the lines ran them.
        if (frequency_) seconds = std::max(seconds, static_cast<double>(r.tck) / *frequency_);
        stats_.min_seconds += seconds;
        if (seconds > 0) lines_.wait_us(static_cast<std::uint64_t>(std::ceil(seconds * 1e6)));
        move_to(r.end_state);
    }

    bool walk(const Statement& st, PlayOutcome& out) {
        // A single state leaves the route open, and the shortest is taken. With several, each must
        // be one clock from the state before it, the first from where the TAP stands now.
        if (st.path.size() == 1) {
            move_to(st.path.front());
            return true;
        }
        for (TapState s : st.path) {
            const auto tms = tms_step(state_, s);
            if (!tms) {
                out.fault = ReadError{st.line, "STATE: " + std::string(state_name(s)) + " is not one TCK from " +
                                                   std::string(state_name(state_))};
                return false;
            }
            clock(*tms);
        }
        return true;
    }

    JtagLines& lines_;
    bool compare_;
    // Held by value because the constructor's default argument is a temporary; a reference to it
    // would dangle.
    PlayControl control_;
    TapState state_ = TapState::reset;
    std::optional<double> frequency_;
    PlayStats stats_;
};

}  // namespace

std::string Mismatch::text() const {
    return "line " + std::to_string(line) + ": TDO mismatch in " + std::string(command_name(command)) + " (" +
           std::to_string(expected.size()) + " bits): expected 0x" + hex_of_bits(expected) + ", read 0x" +
           hex_of_bits(read) + ", mask 0x" + hex_of_bits(mask);
}

PlayOutcome walk_svf(const File& file) {
    CountingLines none;
    return Player(none, false).run(file);
}

PlayOutcome play_svf(const File& file, JtagLines& lines, const PlayControl& control) {
    // The walk gets no control, so stop requests and progress concern the real play only. On a
    // fault the caller receives the walk's counts, and the lines have not been touched.
    PlayOutcome walked = walk_svf(file);
    if (walked.fault) return walked;
    return Player(lines, true, control).run(file);
}

}  // namespace torvex::svf
