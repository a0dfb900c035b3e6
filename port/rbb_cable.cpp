// Characters for the writes and samples, sent with at most 255 reads in flight, answers given to samples.
#include "port/rbb_cable.h"

#include <algorithm>
#include <limits>

#include "port/internal/rbb_protocol.h"

namespace torvex {

namespace {

// Writes and samples only append characters to queue_; they go out when it reaches this size, at a
// flush or before a wait. Answers carry no number, so they are matched by order: reads_ lists the
// sample of each 'R', and next_read_ <= sent_reads_ <= reads_.size() separates answered, in flight
// and still queued. The first failure sets problem_, after which nothing more is sent and samples
// read 0.
constexpr std::size_t kSendAt = 1u << 16;  // characters queued before they go out unasked
constexpr std::size_t kBarrier = std::numeric_limits<std::size_t>::max();  // a read no sample waits for

}  // namespace

RbbCable::RbbCable(std::unique_ptr<ByteLink> link, Clock& clock, RbbOptions options)
    : link_(std::move(link)), clock_(clock), options_(options) {}

void RbbCable::restart() {
    // Clearing waits for the first write or sample after a flush, because the span flush()
    // returned points into answers_.
    if (!flushed_) return;
    flushed_ = false;
    answers_.clear();
    reads_.clear();
    next_read_ = 0;
    sent_reads_ = 0;
}

void RbbCable::put_reset() {
    const bool high = levels_.data() & kDataIspen;
    // The first argument is TRST asserted: ISPEN low gives true on an ISP chain and false on a
    // JTAG chain.
    queue_ += rbb::reset_char(jtag_ ? high : !high, false);
    reset_sent_ = true;
}

void RbbCable::chain_is_jtag(bool jtag) {
    if (jtag == jtag_) return;
    jtag_ = jtag;
    // The same ISPEN level now means the opposite TRST, so it is sent again; if none has gone out
    // yet, the first write sends it.
    if (reset_sent_ && problem_.empty()) put_reset();
}

void RbbCable::write(std::uint16_t address, std::uint8_t value) {
    restart();
    const LevelChange change = levels_.write(address, value);
    if (!problem_.empty() || address != kLpt1Data) return;
    // The first write sends the reset character even when ISPEN did not change, so the server
    // starts from a known level. It precedes the line character, so TRST is in place before any
    // clock edge of the same write.
    if (change.ispen || !reset_sent_) put_reset();
    if (change.lines) queue_ += rbb::write_char(change.tck, change.tms, change.tdi);
    if (queue_.size() >= kSendAt) send_queue();
}

std::size_t RbbCable::sample(std::uint16_t address) {
    restart();
    // The other status bits are fixed here, at the moment of the sample; read_answers later ORs in
    // SDO.
    answers_.push_back(problem_.empty() ? levels_.status(address) : 0);
    const std::size_t number = answers_.size() - 1;
    if (problem_.empty() && address == kLpt1Status) {
        queue_ += 'R';
        reads_.push_back(number);
    }
    return number;
}

void RbbCable::send_queue() {
    std::size_t start = 0;
    for (std::size_t i = 0; i < queue_.size() && problem_.empty(); ++i) {
        if (queue_[i] != 'R') continue;
        // With 300 'R' queued and none in flight, the 256th stops here: the first 255 are sent, at
        // least one answer is taken, and sending resumes from the 256th. The part must go out
        // before the read, since sent_reads_ already counts its 'R's.
        if (sent_reads_ - next_read_ >= rbb::kMaxOutstandingReads) {
            if (!send_part(start, i) || !read_answers(1)) break;
            start = i;
        }
        ++sent_reads_;
    }
    if (problem_.empty()) send_part(start, queue_.size());
    queue_.clear();
}

bool RbbCable::send_part(std::size_t from, std::size_t to) {
    if (from == to) return true;
    if (auto sent = link_->send(std::span<const char>(queue_.data() + from, to - from)); !sent) {
        fail("the remote_bitbang server at " + link_->peer() +
             (sent.error().kind == LinkError::Kind::closed ? " closed the connection" : " took no more characters") +
             (sent.error().text.empty() ? "" : ": " + sent.error().text));
        return false;
    }
    counts_.characters += to - from;
    return true;
}

// At least `count` of the reads in flight answered (as many as have come).
bool RbbCable::read_answers(std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const std::size_t in_flight = sent_reads_ - next_read_;
        if (in_flight == 0) return true;
        // Room for no more than the reads in flight, so next_read_ cannot pass sent_reads_.
        received_.resize(in_flight);
        auto n = link_->receive_some(received_, options_.answer_timeout_ms);
        ++counts_.round_trips;
        if (!n) {
            const std::string peer = "the remote_bitbang server at " + link_->peer();
            const std::string owed = std::to_string(in_flight) + " read" + (in_flight == 1 ? "" : "s");
            if (n.error().kind == LinkError::Kind::closed)
                fail(peer + " closed the connection with " + owed + " unanswered");
            else if (n.error().kind == LinkError::Kind::timeout)
                fail(peer + " did not answer " + owed + " within " + std::to_string(options_.answer_timeout_ms) +
                     " ms");
            else
                fail("reading the remote_bitbang server at " + link_->peer() + " failed: " + n.error().text);
            return false;
        }
        levels_read_.resize(*n);
        if (auto decoded = rbb::decode_answers(std::span<const char>(received_.data(), *n), levels_read_); !decoded) {
            fail("the remote_bitbang server at " + link_->peer() + " " + decoded.error());
            return false;
        }
        for (const std::uint8_t level : levels_read_) {
            const std::size_t number = reads_[next_read_++];
            // A barrier's number is no index into answers_, so it is tested first; its answer is
            // only consumed.
            if (number != kBarrier && level) answers_[number] |= kStatusSdo;
        }
        counts_.reads += *n;
        got += *n;
    }
    return true;
}

std::span<const std::uint8_t> RbbCable::flush() {
    ++counts_.flushes;
    send_queue();
    if (problem_.empty()) read_answers(sent_reads_ - next_read_);
    flushed_ = true;
    return answers_;
}

void RbbCable::wait_ms(std::uint32_t ms) {
    ++counts_.waits;
    // A read after the last edge: once it is answered, the board has had every level before the wait.
    if (problem_.empty()) {
        queue_ += 'R';
        reads_.push_back(kBarrier);
        send_queue();
        if (problem_.empty()) read_answers(sent_reads_ - next_read_);
    }
    // The time is waited out even after a failure.
    clock_.wait_ms(ms);
}

void RbbCable::fail(std::string problem) {
    if (!problem_.empty()) return;
    problem_ = std::move(problem);
    // Zeroed but not shortened, so sample numbers already handed out stay valid indices.
    std::fill(answers_.begin(), answers_.end(), 0);
    queue_.clear();
}

}  // namespace torvex
