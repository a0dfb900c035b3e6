// The engine's cable over an XVC 1.0 server (JTAG chains): TCK cycles are gathered from the writes into
// TMS and TDI vectors and sent as shifts of at most what getinfo offered, each answer waited for; a sample
// is the TDO bit of the next TCK cycle after it (port/cable.h). A server that closes the connection while
// a shift is under way refuses its size, and is told so with the N it offered.
// A wait is held in TCK cycles too, where the TAP state allows it (Run-Test/Idle, a Pause state, Test-
// Logic-Reset): as many as the wait lasts at the period settck: answered, since a device behind the
// server may count its pulse in clocks; then at least the wait's time has passed on the local clock.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "port/byte_link.h"
#include "port/cable.h"
#include "port/tap_follow.h"
#include "port/wire_levels.h"

namespace torvex {

struct XvcOptions {
    int answer_timeout_ms = 5000;          // for each answer
    std::uint32_t asked_period_ns = 1000;  // what settck: asks for (1 MHz); the server answers its own
    // Shifts are cut at this many bytes of TMS and TDI even where the server offers more, so that what
    // one answer holds stays bounded.
    std::uint32_t max_vector_bytes = 1u << 16;
};

struct XvcCounts {
    std::uint64_t shifts = 0;       // messages sent, each a round trip
    std::uint64_t cycles = 0;       // TCK cycles in them
    std::uint64_t held_cycles = 0;  // of them, those that held a wait
    std::uint64_t waited_ms = 0;    // the waits asked for
};

struct XvcOpenError {
    std::string text;  // what the server answered, or that it did not
    // The server closed the connection before it answered anything: one that serves one client at a
    // time turns a second away so; worth another try.
    bool turned_away = false;
};

class XvcCable final : public Cable, private Clock {
public:
    // Asks getinfo, then settck: for the server's TCK period.
    static std::expected<std::unique_ptr<XvcCable>, XvcOpenError> open(std::unique_ptr<ByteLink> link, Clock& clock,
                                                                       XvcOptions options = {});

    void write(std::uint16_t address, std::uint8_t value) override;
    std::size_t sample(std::uint16_t address) override;
    std::span<const std::uint8_t> flush() override;
    Clock& clock() override { return *this; }
    Sampling sampling() const override { return Sampling::at_next_clock; }
    std::string problem() const override { return problem_; }

    std::uint32_t offered_bytes() const { return offered_; }    // getinfo's N
    std::uint32_t tck_period_ns() const { return period_ns_; }  // settck's answer
    std::uint32_t shift_bits() const { return shift_bits_; }    // the longest shift sent
    const XvcCounts& counts() const { return counts_; }
    std::string peer() const { return link_->peer(); }

private:
    XvcCable(std::unique_ptr<ByteLink> link, Clock& clock, XvcOptions options, std::uint32_t offered,
             std::uint32_t period_ns);
    std::uint32_t now_ms() override { return clock_.now_ms(); }
    void wait_ms(std::uint32_t ms) override;

    void restart();
    void add_cycle(bool tms, bool tdi);
    void hold_cycles(std::uint32_t ms);  // a wait's TCK cycles, where the state allows them
    void send_shift();                   // the cycles gathered, as one shift; their samples answered
    void fail(std::string problem);

    std::unique_ptr<ByteLink> link_;
    Clock& clock_;
    XvcOptions options_;
    std::uint32_t offered_;
    std::uint32_t shift_bits_;
    std::uint32_t period_ns_;
    WireLevels levels_;
    TapFollow tap_;
    std::vector<std::uint8_t> tms_, tdi_;  // the shift being gathered, packed
    std::uint32_t bits_ = 0;
    // Samples waiting for the next TCK cycle, and samples given a cycle of the shift being gathered.
    std::vector<std::size_t> waiting_;
    struct Placed {
        std::size_t number;
        std::uint32_t bit;
    };
    std::vector<Placed> placed_;
    std::vector<std::uint8_t> answers_;
    bool flushed_ = false;
    bool last_tdo_ = true;
    std::string tdo_;  // one answer
    std::string problem_;
    XvcCounts counts_;
};

}  // namespace torvex
