// The engine's cable over a remote_bitbang server, for JTAG and ISP chains: MODE on TMS, SCLK on TCK,
// SDI on TDI, SDO on TDO; ISPEN on the TRST of the reset characters (port/cable.h: on an ISP chain ISPEN
// low is 't', ispEN asserted, high 'r'; on a JTAG chain ISPEN high is 't', TRST asserted, low 'r'). A
// sample is an 'R' where it stands; the characters go out when the queue is flushed, with at most 255
// reads in flight. A wait first reads back (so the edge before it has reached the board), then runs on
// the local clock.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "port/byte_link.h"
#include "port/cable.h"
#include "port/wire_levels.h"

namespace torvex {

struct RbbOptions {
    int answer_timeout_ms = 5000;
};

struct RbbCounts {
    std::uint64_t characters = 0;
    std::uint64_t reads = 0;
    std::uint64_t round_trips = 0;  // waits for answers
    std::uint64_t flushes = 0;
    std::uint64_t waits = 0;
};

class RbbCable final : public Cable, private Clock {
public:
    RbbCable(std::unique_ptr<ByteLink> link, Clock& clock, RbbOptions options = {});

    void write(std::uint16_t address, std::uint8_t value) override;
    std::size_t sample(std::uint16_t address) override;
    std::span<const std::uint8_t> flush() override;
    Clock& clock() override { return *this; }
    void chain_is_jtag(bool jtag) override;
    std::string problem() const override { return problem_; }

    const RbbCounts& counts() const { return counts_; }

private:
    std::uint32_t now_ms() override { return clock_.now_ms(); }
    void wait_ms(std::uint32_t ms) override;

    void restart();
    void put_reset();
    void send_queue();  // the characters queued, with at most 255 reads in flight
    bool send_part(std::size_t from, std::size_t to);
    bool read_answers(std::size_t count);
    void fail(std::string problem);

    std::unique_ptr<ByteLink> link_;
    Clock& clock_;
    RbbOptions options_;
    WireLevels levels_;
    bool jtag_ = false;
    bool reset_sent_ = false;
    std::string queue_;               // characters not yet sent
    std::vector<std::size_t> reads_;  // the sample numbers of the 'R' sent or queued, oldest first
    std::size_t next_read_ = 0;       // the first of reads_ not yet answered
    std::size_t sent_reads_ = 0;      // of reads_, those sent
    std::vector<std::uint8_t> answers_;
    std::vector<std::uint8_t> levels_read_;
    std::string received_;
    bool flushed_ = false;
    std::string problem_;
    RbbCounts counts_;
};

}  // namespace torvex
