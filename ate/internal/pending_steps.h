// The port steps of a replay whose SDO is not yet compared. Each step is written to the cable as it comes
// and its sample queued; the comparisons are made in order when the queue is settled, with the messages
// and counts of a replay that compares every step at once: a mismatch ends the run at its own step and
// its line, whatever was queued after it. So a cable behind a network or USB link is flushed once per
// block of steps (and before every wait, where it can be), not once per step.
//
// A port that answers at once (port/cable.h) is settled after every step, so it sees exactly the
// step-by-step replay, a read of SDO after every step included. Over a cable that answers a sample only
// with the next rising SCLK edge after it, the queue is settled only where every sample has had one; at
// the end of a file a compare that no edge follows cannot be read there, and fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ate/replay.h"

namespace torvex::ate {

// Port steps queued before a settle, when the cable leaves the choice to the replay: about a shift of
// an XVC server that offers 2048 bytes, and a bounded stretch driven past a mismatch before it is seen.
inline constexpr std::size_t kSettleSteps = 16384;

class PendingSteps {
public:
    PendingSteps(Signals& lines, MessageSink& messages, ReplayRun& run);

    // The data register given `image` outside any vector (a file's opening level).
    void drive(std::uint8_t image);
    // One port step: `image` written, SDO compared when `expected` is 'H' or 'L', at line run.line.
    void step(std::uint8_t image, char expected);
    // A message in its place among the steps: said now when nothing is queued.
    void say(std::string text);

    // True when the queue may be settled now: every sample can be answered.
    bool can_settle() const;
    // True when the queue should be settled now (its block is full, or the cable answers at once).
    bool due() const { return can_settle() && (at_once_ ? !entries_.empty() : entries_.size() >= kSettleSteps); }
    // Flushes the cable and compares every step queued, in order, saying what they say; false at the
    // first mismatch (or at a compare the cable could not answer), whose message is then said. `stopping`:
    // the replay ends here on a stop request, and steps whose samples still wait for a clock are left
    // uncompared rather than failed.
    bool settle(bool stopping = false);

private:
    struct Entry {
        std::uint32_t line;
        char expected;       // 'X', 'H', 'L'; 0 for a message
        std::size_t sample;  // a step's sample number, a message's index in texts_
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    bool mismatch(const Entry& e, bool sdo_high);

    Signals& lines_;
    MessageSink& messages_;
    ReplayRun& run_;
    const bool at_once_;
    const bool at_next_clock_;
    std::vector<Entry> entries_;
    std::vector<std::string> texts_;
    std::uint8_t image_ = 0;
    bool unflushed_ = false;  // written since the last flush
    // The first entry whose sample no rising SCLK edge has followed yet; kNone when every one has had one.
    std::size_t unedged_from_ = kNone;
};

}  // namespace torvex::ate
