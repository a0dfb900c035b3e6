// The cable seam the engine drives: line changes and samples go into a queue, and the sampled bytes come
// back when the queue is flushed, so that a cable behind USB or a network makes one round trip per shift
// instead of one per bit. A parallel port executes every write and read at once (ImmediateCable), so its
// wire is exactly the sequence of port accesses the engine asks for.
//
// Contract for a backend (what the engine relies on, and what it promises in return):
//
//  * The registers and bits are port/lpt_cable.h's. A backend that is no parallel port answers as LPT1
//    (0x378 data, 0x379 status; the other ports' status reads show no cable, 0x7F).
//  * write(address, value) sets the data register: bit 0 SDI (TDI), bit 1 SCLK (TCK), bit 2 MODE (TMS),
//    bit 3 ISPEN (low = asserted, for the whole of every operation), bit 4 released, bit 6 the cable-sense
//    drive. Writes take effect in order; a rising SCLK edge is one clock with the MODE and SDI levels of
//    that write. A backend may put queued writes on the wire whenever it likes (when its buffer fills),
//    but never reorders them and never changes a level the engine did not write.
//  * sample(address) reads the status register at this point of the queue: bit 6 SDO (TDO), bit 5 the
//    cable sense (follows data bit 6 while a cable is attached), bit 3 board power. It returns the
//    sample's number, counted from 0 since the last flush() the engine called (a backend that goes to
//    the wire on its own, for a full buffer or a wait, keeps the numbers).
//  * flush() puts everything queued on the wire, waits for the answers and returns the sampled bytes in
//    the order they were sampled (the span holds one byte per sample since the last flush). They stay
//    valid until the next write or sample.
//  * In a JTAG chain the engine takes every SDO sample before the clock that shifts the next bit out,
//    and flushes only once that clock is queued. So a backend that sees TDO only as the answer to a
//    clock (XVC: the TDO bit of each TCK cycle is the level before its rising edge) may answer a sample
//    with the TDO of the next rising edge after it. A sample that no rising edge follows before the
//    flush carries the cable sense and power bits only; its SDO bit is whatever the backend last knew,
//    and the engine never relies on it there. ISP chains read SDO with no clock after it too (the last
//    bit of a register, the length check of a scan): a cable for ISP chains answers every sample as it
//    stands where it was taken (remote_bitbang's 'R', a parallel port).
//  * sampling() says which of the above a backend does: at_once (a parallel port: the answer is there
//    when sample() returns), as_taken (answered at the flush, as the status stood where it was taken),
//    at_next_clock (answered by the TDO before the next rising SCLK edge after it). A caller that must
//    know an SDO level with no clock after it (a tester's vectors) asks, rather than trust such a sample.
//  * clock().wait_ms() is timed from the moment everything queued before it is on the wire: the
//    backend flushes first (a program or erase pulse is timed from its edge).
//  * chain_is_jtag(jtag) tells what ISPEN means to a backend with a reset line of its own (remote_bitbang's
//    TRST, an FTDI GPIO): on an ISP chain ISPEN low is ispEN asserted; on a JTAG chain ISPEN high is TRST
//    asserted (the board let go, every TAP held in Test-Logic-Reset). The engine says which before it
//    drives a chain: the scan says ISP, then JTAG when it falls back to the JTAG scan; the SVF player
//    says JTAG. Until told, a backend takes an ISP chain.
//  * A backend that loses its peer, or gets an answer that is wrong in any way (short, late, malformed),
//    records the problem and from then on is failed(): nothing more reaches the wire, samples answer
//    0x00 (no cable sense, no power), and problem() says what happened in one line. The engine turns a
//    failed cable into a failed operation; it never reports success after one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "port/lpt_cable.h"
#include "port/port_io.h"

namespace torvex {

class Cable {
public:
    virtual ~Cable() = default;
    virtual void write(std::uint16_t address, std::uint8_t value) = 0;
    virtual std::size_t sample(std::uint16_t address) = 0;
    virtual std::span<const std::uint8_t> flush() = 0;
    // The clock the engine's waits run on; its wait_ms flushes first.
    virtual Clock& clock() = 0;
    enum class Sampling { at_once, as_taken, at_next_clock };
    virtual Sampling sampling() const { return Sampling::as_taken; }
    virtual void chain_is_jtag(bool) {}
    virtual bool failed() const { return !problem().empty(); }
    // Empty while the cable works; one line, without the program's name, once it failed.
    virtual std::string problem() const { return {}; }
};

// A byte port that executes at once: a write is a port write, a sample a port read made now (ppdev,
// direct port I/O, the simulated board, the recording port).
class ImmediateCable final : public Cable, private Clock {
public:
    ImmediateCable(PortIo& port, Clock& clock) : port_(port), clock_(clock) {}

    void write(std::uint16_t address, std::uint8_t value) override {
        drop_answers();
        port_.write(address, value);
    }
    std::size_t sample(std::uint16_t address) override {
        drop_answers();
        answers_.push_back(port_.read(address));
        return answers_.size() - 1;
    }
    std::span<const std::uint8_t> flush() override {
        flushed_ = true;
        return answers_;
    }
    Clock& clock() override { return *this; }
    Sampling sampling() const override { return Sampling::at_once; }

private:
    std::uint32_t now_ms() override { return clock_.now_ms(); }
    void wait_ms(std::uint32_t ms) override { clock_.wait_ms(ms); }
    void drop_answers() {
        if (!flushed_) return;
        answers_.clear();
        flushed_ = false;
    }

    PortIo& port_;
    Clock& clock_;
    std::vector<std::uint8_t> answers_;
    bool flushed_ = false;
};

}  // namespace torvex
