// Queued port steps of a replay, compared in order when the cable's answers are in.
#include "ate/internal/pending_steps.h"

#include <cstdio>
#include <string_view>

namespace torvex::ate {

// Queues port steps as they are driven and judges SDO later, when one flush brings the answers for
// the whole queue. step() drives the pins and records the expected level with the index of its
// sample, and say() puts messages into the same queue so that they keep their place between steps.
// settle() walks the queue in order and stops at the first mismatch. With a cable that samples at
// the next clock, a compare stays open until SCLK rises, which can_settle() tells.
PendingSteps::PendingSteps(Signals& lines, MessageSink& messages, ReplayRun& run)
    : lines_(lines),
      messages_(messages),
      run_(run),
      at_once_(lines.cable().sampling() == Cable::Sampling::at_once),
      at_next_clock_(lines.cable().sampling() == Cable::Sampling::at_next_clock),
      image_(run.port_image) {}

void PendingSteps::drive(std::uint8_t image) {
    // Only a rising SCLK closes the open compares; an image that keeps the clock high leaves them
    // waiting.
    if ((image & kPortSclk) && !(image_ & kPortSclk)) unedged_from_ = kNone;
    lines_.out(image);
    image_ = image;
    unflushed_ = true;
}

void PendingSteps::step(std::uint8_t image, char expected) {
    drive(image);
    const bool compare = expected == 'H' || expected == 'L';
    std::size_t sample = kNone;
    // A port that reads at once reads SDO after every step, as the replay always has.
    if (compare || at_once_) sample = lines_.sample();
    // Taken before the push, so it is this entry's own index. Later compares leave it alone: it
    // marks the oldest one still without an edge.
    if (compare && unedged_from_ == kNone) unedged_from_ = entries_.size();
    entries_.push_back({run_.line, expected, sample});
}

void PendingSteps::say(std::string text) {
    if (entries_.empty()) {
        messages_.show_message(text);
        return;
    }
    // Expected 0 marks a message, and the sample field then holds its index in texts_.
    entries_.push_back({run_.line, 0, texts_.size()});
    texts_.push_back(std::move(text));
}

bool PendingSteps::can_settle() const {
    return !at_next_clock_ || unedged_from_ == kNone;
}

bool PendingSteps::settle(bool stopping) {
    // Pins driven without a queued step, as by a bare drive(), still need the flush.
    if (entries_.empty() && !unflushed_) return true;
    const std::span<const std::uint8_t> answers = lines_.flush();
    unflushed_ = false;
    // A cable that failed answers nothing true: no step after its failure passes.
    if (lines_.cable().failed()) {
        run_.mismatch = "the cable failed: " + lines_.cable().problem();
        messages_.show_message(run_.mismatch + "\r\n");
        entries_.clear();
        texts_.clear();
        unedged_from_ = kNone;
        return false;
    }
    const std::uint32_t line = run_.line;
    // Stopped where a sample still waits for its edge: what came before is compared, the rest is not.
    const std::size_t end = stopping && !can_settle() ? unedged_from_ : entries_.size();
    bool passed = true;
    for (std::size_t k = 0; k < end && passed; ++k) {
        const Entry& e = entries_[k];
        if (e.expected == 0) {
            messages_.show_message(texts_[e.sample]);
            continue;
        }
        run_.line = e.line;
        if (e.sample != kNone && !can_settle() && k >= unedged_from_) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "SDO at line = %lu vector # = %lli has no clock after it, and this cable reads SDO only "
                          "with a clock\r\n",
                          static_cast<unsigned long>(e.line), static_cast<long long>(run_.vector));
            messages_.show_message(text);
            run_.mismatch = std::string(text, std::string_view(text).find("\r\n"));
            passed = false;
            break;
        }
        // A step without a sample keeps the level of the last one read.
        if (e.sample != kNone) run_.sdo_high = Signals::level(answers, e.sample);
        passed = !mismatch(e, run_.sdo_high);
    }
    // The walk moved run_.line back to queued steps; after a mismatch it stays on the failing
    // line.
    if (passed) run_.line = line;
    entries_.clear();
    texts_.clear();
    unedged_from_ = kNone;
    return passed;
}

bool PendingSteps::mismatch(const Entry& e, bool sdo_high) {
    if (e.expected == 'H' || e.expected == 'L') ++run_.compared;
    if ((e.expected == 'H' && !sdo_high) || (e.expected == 'L' && sdo_high)) {
        char text[96];
        std::snprintf(text, sizeof text, "SDO = %c, expected %c ", sdo_high ? 'H' : 'L', e.expected);
        messages_.show_message(text);
        run_.mismatch = text;
        std::snprintf(text, sizeof text, "line = %lu vector # = %lli \r\n", static_cast<unsigned long>(e.line),
                      static_cast<long long>(run_.vector));
        messages_.show_message(text);
        run_.mismatch += std::string_view(text).substr(0, std::string_view(text).find(" \r\n"));
        return true;
    }
    // Counts port steps that passed, so a "C" vector adds three. The test uses the count before
    // the increment: the messages read "vector 1", "vector 1001", "vector 2001".
    const std::int64_t before = run_.vector++;
    if (before % 1000 == 0) {
        char text[40];
        std::snprintf(text, sizeof text, "vector %lli\r\n", static_cast<long long>(run_.vector));
        messages_.show_message(text);
    }
    return false;
}

}  // namespace torvex::ate
