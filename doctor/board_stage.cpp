// The first measurements, from the cable outward: the cable-sense loop, board power, and SDO at rest.
#include <string>

#include "doctor/internal/stages.h"
#include "doctor/internal/walk.h"
#include "engine/cable_tests.h"

namespace torvex::doctor {

namespace {

// Checks the cable and the board's power, and in a separate call the level of SDO with nothing
// clocked. Each reading is logged as a step in the Session, and a failed one adds a finding with
// its evidence and what to look at. The cable comes before the power, because a status bit means
// nothing when no cable is there to carry it. A false result means no selected port, no cable, no
// power or an unsteady SDO; a faulty sense loop alone is reported without ending the check.
constexpr int kSenseRounds = 4;
constexpr int kRestReads = 32;
// Bit 7 is 0 although its line is high too, because a PC parallel port inverts BUSY in the status
// register.
constexpr std::uint8_t kNothingPlugged = 0x7F;  // every status line at its pull-up

enum class Sense { follows, inverted, stuck_low, stuck_high, unsteady, nothing };

struct SenseRead {
    Sense sense = Sense::nothing;
    std::string levels;  // the sense bit read after each drive, "1/0 1/0 ..."
};

// Drives data bit 6 high and low, reading status bit 5 1 ms after each change.
SenseRead read_sense(Signals& lines) {
    SenseRead read;
    int follows = 0, inverted = 0, high = 0, nothing = 0;
    for (int round = 0; round < kSenseRounds; ++round) {
        for (std::uint8_t drive : {std::uint8_t{kDataCableDrive}, std::uint8_t{0}}) {
            lines.out(drive);
            delay_ms(lines.clock(), 1);
            const std::uint8_t status = lines.status();
            const bool sense = (status & kStatusCableSense) != 0;
            follows += sense == (drive != 0);
            inverted += sense != (drive != 0);
            high += sense;
            nothing += status == kNothingPlugged;
            read.levels += sense ? '1' : '0';
            read.levels += drive ? '/' : ' ';
        }
    }
    // Leaves the data lines low, whatever the verdict.
    lines.out(0x00);
    // Drops the space after the last round.
    read.levels.pop_back();
    constexpr int reads = 2 * kSenseRounds;
    // Has to be tested first: 0x7F has bit 5 set, so an empty port also reads high eight times and
    // would otherwise be taken for a stuck line.
    if (nothing == reads)
        read.sense = Sense::nothing;
    else if (follows == reads)
        read.sense = Sense::follows;
    else if (inverted == reads)
        read.sense = Sense::inverted;
    else if (high == reads)
        read.sense = Sense::stuck_high;
    else if (high == 0)
        read.sense = Sense::stuck_low;
    else
        read.sense = Sense::unsteady;
    return read;
}

std::string sent_text(const SenseRead& read) {
    return "data bit 6 driven high then low " + std::to_string(kSenseRounds) + " times; status bit 5 read " +
           read.levels;
}

// Another port whose sense loop follows, or 0.
int port_with_cable(Session& s) {
    ChainDriver& d = s.probe.driver();
    for (int n = 1; n <= kLptPortCount; ++n) {
        if (n == d.context.lpt_number) continue;
        const LptPort port = lpt_port(n);
        Signals other(d.cable, port.data_port, port.status_port);
        if (read_sense(other).sense == Sense::follows) return n;
    }
    return 0;
}

bool check_cable(Session& s) {
    const EngineContext& c = s.probe.driver().context;
    // Comes before anything is driven, so that no write goes to an address that is not a parallel
    // port.
    if (!is_lpt_port(c.status_port, c.data_port)) {
        s.add({.kind = FindingKind::no_cable,
               .evidence = "no parallel port is selected: nothing was sent",
               .check = "select the port the cable is plugged into (--port LPTn)"});
        return false;
    }
    const SenseRead read = read_sense(s.probe.lines());
    const std::string port = "LPT" + std::to_string(c.lpt_number);
    s.step("cable", sent_text(read));
    switch (read.sense) {
        case Sense::follows: return true;
        case Sense::inverted:
            s.add({.kind = FindingKind::cable_inverted,
                   .evidence = sent_text(read) + ": always the opposite of the drive",
                   .check = "the cable's sense loop is wired inverted (or a cable of another make is on " + port +
                            "): use the download cable made for these boards"});
            // The finding is kept, but true lets check_cable_and_power go on to measure the power
            // through this cable.
            return true;
        case Sense::stuck_low:
        case Sense::stuck_high:
        case Sense::unsteady:
            s.add({.kind = FindingKind::cable_stuck,
                   .evidence = sent_text(read) + (read.sense == Sense::unsteady     ? ": not following the drive"
                                                  : read.sense == Sense::stuck_high ? ": always 1"
                                                                                    : ": always 0"),
                   .check = "the sense loop in the cable's plug on " + port +
                            " (data pin 8 to status pin 12): a broken or shorted wire"});
            // As with an inverted loop, the power is still measured: the fault may lie in the
            // sense wire alone.
            return true;
        case Sense::nothing: break;
    }
    // The other ports are driven only now that the selected one has shown no sign of a cable. The
    // result changes the advice, not the outcome.
    const int other = port_with_cable(s);
    s.add({.kind = FindingKind::no_cable,
           .evidence = sent_text(read) + ": the status register read " + hex8(kNothingPlugged) +
                       " every time, every line at its pull-up" +
                       (other != 0 ? "; on LPT" + std::to_string(other) + " the sense loop follows" : ""),
           .check = other != 0 ? "the cable is on LPT" + std::to_string(other) + ": select that port (--port LPT" +
                                     std::to_string(other) + ")"
                               : "plug the cable into " + port + " and the board's header"});
    return false;
}

}  // namespace

bool check_cable_and_power(Session& s) {
    if (!check_cable(s)) return false;
    Signals& lines = s.probe.lines();
    const bool first = (lines.status() & kStatusPower) != 0;
    // Two readings apart in time also catch a supply that comes and goes: 1 and then 0 is reported
    // as no power, just as 0 and 0 is.
    delay_ms(lines.clock(), 5);
    const bool second = (lines.status() & kStatusPower) != 0;
    s.step("power", std::string("status bit 3 read ") + (first ? '1' : '0') + ", 5 ms later " + (second ? '1' : '0'));
    if (first && second) return true;
    s.add({.kind = FindingKind::no_power,
           .evidence = std::string("status bit 3 (board power) read ") + (first ? '1' : '0') + " and 5 ms later " +
                       (second ? '1' : '0'),
           .check = "the board's supply, its switch and the cable's power pin (status pin 15)"});
    return false;
}

bool check_sdo_at_rest(Session& s) {
    // The lines must be set before the first read, because the step and the evidence below
    // describe the reads as taken with them low.
    s.probe.set(0, 0);
    Bits reads(kRestReads);
    // With no clock between the 32 reads, nothing should shift, so a change of level points to a
    // line that is not being driven.
    for (std::uint8_t& bit : reads) bit = s.probe.sdo();
    s.step("sdo", "ISPEN low, no clock: SDO read " + bits_text(reads, 0, reads.size()));
    if (constant_level(reads, 0)) return true;
    Finding f{.kind = FindingKind::sdo_float,
              .evidence = "ISPEN low, MODE and SDI low, no clock: " + std::to_string(kRestReads) +
                          " reads of SDO gave " + bits_text(reads, 0, reads.size()) +
                          ": the level changes with nothing clocked",
              .check =
                  "SDO from the last device to the cable (status pin 10): an open or unsoldered line, or "
                  "the last device itself, which drives nothing"};
    // The same reading can come from a last device that is dead. Its position is the expected
    // chain length, known only with a setup; without one the alternative carries no position.
    f.alternatives.push_back(
        {FindingKind::dead_device, s.has_setup() ? std::optional<int>(s.expected_length()) : std::nullopt});
    s.add(std::move(f));
    return false;
}

}  // namespace torvex::doctor
