// Gathering TCK cycles into shifts, sending them one at a time, and giving each sample its TDO bit.
#include "port/xvc_cable.h"

#include <algorithm>

#include "port/internal/xvc_protocol.h"

namespace torvex {

// Takes ownership of the link and drops it on every refusal, so a retry needs a new one.
// turned_away is set just where the server went before sending a byte of its answer; timeouts and
// malformed answers leave it false.
std::expected<std::unique_ptr<XvcCable>, XvcOpenError> XvcCable::open(std::unique_ptr<ByteLink> link, Clock& clock,
                                                                      XvcOptions options) {
    const std::string server = "the XVC server at " + link->peer();
    auto refused = [&](std::string text, bool turned_away = false) {
        return std::unexpected(XvcOpenError{server + " " + std::move(text), turned_away});
    };
    if (!link->send(xvc::kGetInfo)) return refused("took no getinfo:", true);
    // The answer ends with its newline; nothing may follow it, since nothing else was asked.
    std::string answer;
    char buffer[xvc::kLongestInfo];
    // Each read asks for no more than the room left, so answer cannot grow past kLongestInfo. If
    // it fills up without a newline the loop ends, and parse_info refuses it.
    while (answer.find('\n') == std::string::npos && answer.size() < xvc::kLongestInfo) {
        auto got =
            link->receive_some(std::span<char>(buffer, xvc::kLongestInfo - answer.size()), options.answer_timeout_ms);
        if (got) {
            answer.append(buffer, *got);
            continue;
        }
        if (got.error().kind == LinkError::Kind::timeout)
            return refused("did not answer getinfo: within " + std::to_string(options.answer_timeout_ms) + " ms");
        if (answer.empty()) return refused("closed the connection before it answered getinfo:", true);
        return refused("closed the connection in the middle of its getinfo answer");
    }
    auto n = xvc::parse_info(answer);
    if (!n) return refused(n.error());
    const std::string settck = xvc::settck_message(options.asked_period_ns);
    char period[4];
    if (!link->send(settck) || !link->receive(period, options.answer_timeout_ms))
        return refused("did not answer settck: with its TCK period");
    const std::uint32_t period_ns = xvc::little_endian(period);
    // hold_cycles() divides by this period, so 0 must not get past here.
    if (period_ns == 0) return refused("answered settck: with a period of 0 ns");
    return std::unique_ptr<XvcCable>(new XvcCable(std::move(link), clock, options, *n, period_ns));
}

// The shift length comes from the smaller of the server's offer and our own cap. The cap is raised
// to at least 2 bytes, one of TMS and one of TDI, because less could not carry a single cycle.
XvcCable::XvcCable(std::unique_ptr<ByteLink> link, Clock& clock, XvcOptions options, std::uint32_t offered,
                   std::uint32_t period_ns)
    : link_(std::move(link)),
      clock_(clock),
      options_(options),
      offered_(offered),
      shift_bits_(xvc::max_shift_bits(std::min(offered, std::max<std::uint32_t>(options.max_vector_bytes, 2)))),
      period_ns_(period_ns) {
    // Both vectors are sized once for the longest shift, so add_cycle() can index them without
    // growing them.
    tms_.assign(xvc::answer_bytes(shift_bits_), 0);
    tdi_.assign(tms_.size(), 0);
}

// Starts a new batch at the first write or sample after a flush(). The span flush() returned views
// answers_, so it has to be read before that call, and sample numbers begin at 0 again.
void XvcCable::restart() {
    if (!flushed_) return;
    flushed_ = false;
    answers_.clear();
}

void XvcCable::write(std::uint16_t address, std::uint8_t value) {
    restart();
    const LevelChange change = levels_.write(address, value);
    // Just the rising TCK edge makes a cycle, with the TMS and TDI levels of that same write.
    // After a failure the levels are still followed but no cycle is gathered.
    if (change.rising && problem_.empty()) add_cycle(change.tms, change.tdi);
}

// Returns the sample's index into the span that flush() will give. The cable sense and power bits
// are fixed now; the SDO bit is filled in once the shift with the next cycle is answered.
std::size_t XvcCable::sample(std::uint16_t address) {
    restart();
    answers_.push_back(levels_.status(address));
    if (address == kLpt1Status && problem_.empty()) waiting_.push_back(answers_.size() - 1);
    if (!problem_.empty()) answers_.back() = 0;
    return answers_.size() - 1;
}

void XvcCable::add_cycle(bool tms, bool tdi) {
    // All samples taken since the last cycle get this cycle's bit, so several in a row share one
    // TDO value.
    for (const std::size_t number : waiting_) placed_.push_back({number, bits_});
    waiting_.clear();
    tap_.cycle(tms);
    const std::size_t byte = bits_ / 8;
    // Bits are packed lowest first: cycle 10 goes to byte 1 with mask 0x04. Zeros are written as
    // well as ones, because the vectors still hold the previous shift.
    const auto mask = static_cast<std::uint8_t>(1u << (bits_ % 8));
    tms_[byte] = static_cast<std::uint8_t>(tms ? tms_[byte] | mask : tms_[byte] & ~mask);
    tdi_[byte] = static_cast<std::uint8_t>(tdi ? tdi_[byte] | mask : tdi_[byte] & ~mask);
    // A full shift goes out at once, which keeps bits_ below shift_bits_ on entry and the byte
    // index in range.
    if (++bits_ == shift_bits_) send_shift();
}

void XvcCable::send_shift() {
    if (bits_ == 0 || !problem_.empty()) return;
    const std::uint32_t bits = bits_;
    // Cleared before sending, so the gathering starts at bit 0 again whether the shift succeeds or
    // fails.
    bits_ = 0;
    const std::string message = xvc::shift_message(bits, tms_, tdi_);
    // The 10 bytes taken off are "shift:" and the 4-byte bit count.
    const std::string sizes = "a shift of " + std::to_string(bits) + " bits (" + std::to_string(message.size() - 10) +
                              " bytes of TMS and TDI; getinfo offered " + std::to_string(offered_) + ")";
    if (auto sent = link_->send(message); !sent) {
        fail(sent.error().kind == LinkError::Kind::closed
                 ? "the XVC server at " + peer() + " closed the connection during " + sizes +
                       ": it refuses shifts of that size"
                 : "cannot send " + sizes + " to the XVC server at " + peer() + ": " + sent.error().text);
        return;
    }
    tdo_.resize(xvc::answer_bytes(bits));
    if (auto got = link_->receive(tdo_, options_.answer_timeout_ms); !got) {
        const LinkError& e = got.error();
        const std::string part = e.received == 0 ? ""
                                                 : " after " + std::to_string(e.received) + " of its " +
                                                       std::to_string(tdo_.size()) + " TDO bytes";
        if (e.kind == LinkError::Kind::closed)
            fail("the XVC server at " + peer() + " closed the connection during " + sizes + part +
                 ": it refuses shifts of that size");
        else if (e.kind == LinkError::Kind::timeout)
            fail("the XVC server at " + peer() + " did not answer " + sizes + " within " +
                 std::to_string(options_.answer_timeout_ms) + " ms" + part);
        else
            fail("reading the XVC server at " + peer() + " failed during " + sizes + ": " + e.text);
        return;
    }
    ++counts_.shifts;
    counts_.cycles += bits;
    auto tdo_bit = [&](std::uint32_t i) { return ((static_cast<unsigned char>(tdo_[i / 8]) >> (i % 8)) & 1u) != 0; };
    // The SDO bit was left clear when the sample was taken, so it only needs setting where TDO was
    // high.
    for (const Placed& p : placed_)
        if (tdo_bit(p.bit)) answers_[p.number] |= kStatusSdo;
    placed_.clear();
    last_tdo_ = tdo_bit(bits - 1);
}

// Sends the cycles still gathered and returns one status byte per sample, in sample order. After a
// failure they are all 0, and problem() says why.
std::span<const std::uint8_t> XvcCable::flush() {
    send_shift();
    // Samples no cycle followed: what TDO last showed (the engine reads no SDO from them).
    for (const std::size_t number : waiting_)
        if (last_tdo_ && problem_.empty()) answers_[number] |= kStatusSdo;
    waiting_.clear();
    flushed_ = true;
    return answers_;
}

void XvcCable::hold_cycles(std::uint32_t ms) {
    const std::optional<bool> tms = tap_.idle_level();
    if (!tms || !problem_.empty()) return;
    // The samples waiting for the engine's next clock are not answered by these.
    std::vector<std::size_t> waiting;
    // add_cycle() would otherwise tie these samples to the first hold cycle. They are set aside
    // here and put back at the end.
    waiting.swap(waiting_);
    // Rounded up so the cycles last at least the wait: 1 ms at 300 ns gives 3334 cycles, or
    // 1,000,200 ns. The product needs 64 bits, since 5000 ms is already 5,000,000,000 ns.
    const std::uint64_t cycles = (static_cast<std::uint64_t>(ms) * 1000000 + period_ns_ - 1) / period_ns_;
    const bool tdi = (levels_.data() & kDataSdi) != 0;
    for (std::uint64_t i = 0; i < cycles && problem_.empty(); ++i) add_cycle(*tms, tdi);
    counts_.held_cycles += cycles;
    waiting_.swap(waiting);
}

void XvcCable::wait_ms(std::uint32_t ms) {
    counts_.waited_ms += ms;
    const std::uint32_t start = clock_.now_ms();
    hold_cycles(ms);
    // Sends the cycles before the wait along with the hold cycles, so the device has had them all
    // before the remaining time is counted.
    send_shift();
    // Whole milliseconds: what was spent may be up to one more than it reads.
    const std::uint32_t spent = clock_.now_ms() - start;
    // For a wait of 10 ms with 4 read as spent, as little as just over 3 may have passed, so 7
    // more are waited. A reading of 10 still adds 1; from 11 on nothing is added.
    if (spent <= ms) clock_.wait_ms(ms - spent + 1);
}

// Ends the cable's work for good: problem_ is never cleared, and later cycles and shifts are
// skipped while it is set. Answers already filled in are zeroed too, but keep their places so that
// the numbers handed out stay valid.
void XvcCable::fail(std::string problem) {
    problem_ = std::move(problem);
    std::fill(answers_.begin(), answers_.end(), 0);
    placed_.clear();
    waiting_.clear();
}

}  // namespace torvex
