// Transfers written one at a time, their answers read whole within the deadline and decoded.
#include "port/ftdi_cable.h"

#include <algorithm>
#include <cstdio>

namespace torvex {

namespace {

constexpr std::size_t kSpare = 2;  // room for the bytes a chip that answers more than asked sends

// The mask keeps the result at two digits for byte values, so the text always fits the buffer.
std::string hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

}  // namespace

FtdiCable::FtdiCable(std::unique_ptr<MpsseLink> link, Clock& clock, const FtdiLayout& layout, FtdiOptions options)
    : link_(std::move(link)), clock_(clock), options_(options), encoder_(layout) {}

std::expected<std::unique_ptr<FtdiCable>, std::string> FtdiCable::open(std::unique_ptr<MpsseLink> link, Clock& clock,
                                                                       const FtdiLayout& layout, FtdiOptions options) {
    // The constructor is private, so std::make_unique cannot be used here. Should a later step
    // fail, the unique_ptr frees the cable and with it the link.
    std::unique_ptr<FtdiCable> cable(new FtdiCable(std::move(link), clock, layout, options));
    const std::string chip = "the " + cable->link_->name();
    // The send-immediate command makes the chip pass on its answer at once, without waiting for a
    // full USB packet or its latency timer.
    const std::uint8_t probe[] = {mpsse::kSyncProbe, mpsse::kSendImmediate};
    if (auto written = cable->link_->write(probe); !written)
        return std::unexpected("writing to " + chip + " failed: " + written.error());
    // With no spare the buffer is exactly two bytes long, so success means both bytes compared
    // below are there.
    auto got = cable->receive(2, 0);
    if (!got) return std::unexpected(chip + " " + got.error() + " (an MPSSE answers 0xAA with 0xFA 0xAA)");
    if (cable->answer_[0] != mpsse::kBadCommand || cable->answer_[1] != mpsse::kSyncProbe)
        return std::unexpected(chip + " answered 0xAA with " + hex2(cable->answer_[0]) + " " + hex2(cable->answer_[1]) +
                               ", not 0xFA 0xAA: it is not in MPSSE mode");
    const std::vector<std::uint8_t> setup = cable->encoder_.setup_commands(options.divisor);
    if (auto written = cable->link_->write(setup); !written)
        return std::unexpected("writing to " + chip + " failed: " + written.error());
    return cable;
}

// flush hands its caller a view of the encoder's statuses, so the encoder is not restarted there
// but by the first write or sample that follows. Later calls for the same queue find flushed_
// false and change nothing.
void FtdiCable::restart() {
    if (!flushed_) return;
    flushed_ = false;
    encoder_.restart();
}

void FtdiCable::write(std::uint16_t address, std::uint8_t value) {
    restart();
    encoder_.write(address, value);
    send_ready();
}

std::size_t FtdiCable::sample(std::uint16_t address) {
    restart();
    const std::size_t number = encoder_.sample(address);
    send_ready();
    return number;
}

// end_queue comes before send_ready so that the queue's tail is cut into a transfer as well. A
// failure is not signalled in the result: the statuses are returned either way, and the caller has
// to ask problem().
std::span<const std::uint8_t> FtdiCable::flush() {
    ++counts_.flushes;
    encoder_.end_queue();
    send_ready();
    flushed_ = true;
    return encoder_.statuses();
}

void FtdiCable::chain_is_jtag(bool jtag) {
    encoder_.chain_is_jtag(jtag);
    send_ready();
}

void FtdiCable::wait_ms(std::uint32_t ms) {
    ++counts_.waits;
    counts_.waited_ms += ms;
    // The chip runs commands after the USB write returned: the pulse starts once the barrier's byte is here.
    encoder_.barrier();
    send_ready();
    clock_.wait_ms(ms);
}

void FtdiCable::send_ready() {
    while (encoder_.has_transfer()) {
        const MpsseTransfer transfer = encoder_.take_transfer();
        // After a failure the remaining transfers are still taken, so the loop comes to its end,
        // but they are dropped unsent. The test is made for each transfer because send can set
        // problem_ halfway through.
        if (problem_.empty()) send(transfer);
    }
}

// Reads until `count` bytes are in, offering the link the whole rest of the buffer each time. For
// 10 asked and 2 spare, reads of 4 and then 8 bytes return 12, while 4 and then 6 return 10 at
// once without waiting for a surplus. The error texts lack a subject because the callers put the
// chip's name in front.
std::expected<std::size_t, std::string> FtdiCable::receive(std::size_t count, std::size_t spare) {
    answer_.resize(count + spare);
    const std::uint32_t start = clock_.now_ms();
    const auto timeout = static_cast<std::uint32_t>(options_.answer_timeout_ms);
    std::size_t got = 0;
    while (got < count) {
        // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
        // 0x10 gives 32. Each read gets only the time that is left, so many small reads cannot
        // stretch the deadline.
        const std::uint32_t spent = clock_.now_ms() - start;
        if (spent >= timeout) break;
        auto n = link_->read(std::span(answer_).subspan(got), static_cast<int>(timeout - spent));
        if (!n) return std::unexpected("could not be read: " + n.error());
        got += *n;
    }
    if (got == 0)
        return std::unexpected("did not answer within " + std::to_string(timeout) + " ms (" + std::to_string(count) +
                               " bytes asked)");
    if (got < count)
        return std::unexpected("answered only " + std::to_string(got) + " of the " + std::to_string(count) +
                               " bytes asked within " + std::to_string(timeout) + " ms: a short read");
    return got;
}

bool FtdiCable::send(const MpsseTransfer& transfer) {
    const std::string chip = "the " + link_->name();
    ++counts_.transfers;
    counts_.command_bytes += transfer.commands.size();
    if (auto written = link_->write(transfer.commands); !written) {
        fail("writing to " + chip + " failed: " + written.error());
        return false;
    }
    // A transfer without answers ends here, since a read would only run into the timeout.
    if (transfer.answer_bytes == 0) return true;
    ++counts_.round_trips;
    auto got = receive(transfer.answer_bytes, kSpare);
    if (!got) {
        fail(chip + " " + got.error());
        return false;
    }
    if (*got > transfer.answer_bytes) {
        std::string text = chip + " answered more bytes than the " + std::to_string(transfer.answer_bytes) + " asked";
        // The chip reports a refused command as 0xFA followed by that command's byte. The search
        // leaves out the last byte received, so the byte after a match exists; with 12 bytes it
        // covers indexes 0 to 10.
        const auto refused =
            std::find(answer_.begin(), answer_.begin() + static_cast<std::ptrdiff_t>(*got) - 1, mpsse::kBadCommand);
        if (refused != answer_.begin() + static_cast<std::ptrdiff_t>(*got) - 1)
            text += " (0xFA " + hex2(*(refused + 1)) + ": it refused command " + hex2(*(refused + 1)) + ")";
        fail(text);
        return false;
    }
    counts_.answer_bytes += *got;
    // answer_ was sized with the spare room, so only the bytes that really came are passed on;
    // here that is exactly the number asked.
    if (auto decoded = encoder_.decode(transfer, std::span(answer_).first(*got)); !decoded) {
        fail(chip + " " + decoded.error());
        return false;
    }
    return true;
}

void FtdiCable::fail(std::string problem) {
    // The first problem is the one kept, since later ones may merely follow from it. A non-empty
    // problem_ also makes send_ready stop sending.
    if (!problem_.empty()) return;
    problem_ = std::move(problem);
    encoder_.stop();
}

}  // namespace torvex
