// The engine's cable over an FT232H / FT2232H channel in MPSSE mode (port/mpsse_encoder.h turns the
// queue into commands): each transfer is written, then its answers are read whole within a deadline,
// before the next is written, so the chip's receive FIFO never holds more than one transfer's answers.
// A short read, a late one, bytes beyond what was asked (0xFA for a command the chip refused) and an
// output pin that reads otherwise than driven fail the cable. A wait is preceded by a barrier (a pin
// read and 0x87, its byte waited for), since the chip runs commands after the USB write has returned.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "port/cable.h"
#include "port/ftdi_layout.h"
#include "port/mpsse_encoder.h"
#include "port/mpsse_link.h"

namespace torvex {

struct FtdiOptions {
    int answer_timeout_ms = 1000;  // for the whole answer of one transfer
    std::uint16_t divisor = 4;     // TCK = 30 MHz / (1 + divisor): 6 MHz
};

struct FtdiCounts {
    std::uint64_t transfers = 0;    // USB writes
    std::uint64_t round_trips = 0;  // of them, those whose answers were waited for
    std::uint64_t command_bytes = 0;
    std::uint64_t answer_bytes = 0;
    std::uint64_t flushes = 0;  // the engine's
    std::uint64_t waits = 0;
    std::uint64_t waited_ms = 0;
};

class FtdiCable final : public Cable, private Clock {
public:
    // Checks that the chip answers as an MPSSE (0xAA is answered 0xFA 0xAA), then sets it up.
    static std::expected<std::unique_ptr<FtdiCable>, std::string> open(std::unique_ptr<MpsseLink> link, Clock& clock,
                                                                       const FtdiLayout& layout,
                                                                       FtdiOptions options = {});

    void write(std::uint16_t address, std::uint8_t value) override;
    std::size_t sample(std::uint16_t address) override;
    std::span<const std::uint8_t> flush() override;
    Clock& clock() override { return *this; }
    void chain_is_jtag(bool jtag) override;
    std::string problem() const override { return problem_; }

    const FtdiCounts& counts() const { return counts_; }
    const MpsseCounts& encoder_counts() const { return encoder_.counts(); }
    std::string chip() const { return link_->name(); }

private:
    FtdiCable(std::unique_ptr<MpsseLink> link, Clock& clock, const FtdiLayout& layout, FtdiOptions options);
    std::uint32_t now_ms() override { return clock_.now_ms(); }
    void wait_ms(std::uint32_t ms) override;

    void restart();
    void send_ready();  // every transfer the encoder has cut, each answered before the next goes
    bool send(const MpsseTransfer& transfer);
    // At least `count` answer bytes (in answer_) within the deadline; `spare` more may come, a fault.
    std::expected<std::size_t, std::string> receive(std::size_t count, std::size_t spare);
    void fail(std::string problem);

    std::unique_ptr<MpsseLink> link_;
    Clock& clock_;
    FtdiOptions options_;
    MpsseEncoder encoder_;
    std::vector<std::uint8_t> answer_;
    bool flushed_ = false;
    std::string problem_;
    FtdiCounts counts_;
};

}  // namespace torvex
