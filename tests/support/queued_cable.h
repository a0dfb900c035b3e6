// A cable for tests that holds everything until it is flushed, as a network or USB cable does, then plays
// it on a byte port. `at_next_clock` answers a sample as XVC can: with the status read just before the
// next rising SCLK edge, and a sample that no edge follows with its SDO bit inverted, so that an engine
// that relies on one shows it. `as_taken` answers each sample where it stands (remote_bitbang's 'R').
#pragma once

#include <cstdint>
#include <vector>

#include "port/cable.h"

namespace torvex::test {

class QueuedCable final : public Cable, private Clock {
public:
    // as_taken or at_next_clock (at_once is taken as as_taken: nothing is answered before the flush).
    QueuedCable(PortIo& port, Clock& clock, Sampling sampling) : port_(port), clock_(clock), sampling_(sampling) {}
    Sampling sampling() const override { return sampling_; }

    void write(std::uint16_t address, std::uint8_t value) override {
        restart();
        queue_.push_back({false, address, value});
    }
    std::size_t sample(std::uint16_t address) override {
        restart();
        queue_.push_back({true, address, 0, samples_});
        return samples_++;
    }
    std::span<const std::uint8_t> flush() override {
        ++flushes_;
        drain();
        flushed_ = true;
        return answers_;
    }
    Clock& clock() override { return *this; }
    std::size_t flushes() const { return flushes_; }

private:
    struct Op {
        bool sample;
        std::uint16_t address;
        std::uint8_t value;      // a write's value
        std::size_t number = 0;  // a sample's number since the last flush
    };
    // A flush's answers stay until the engine queues again.
    void restart() {
        if (!flushed_) return;
        flushed_ = false;
        samples_ = 0;
        answers_.clear();
    }
    // Plays the queue on the port; samples keep their numbers until the engine's flush.
    void drain() {
        answers_.resize(samples_, 0);
        for (const Op& op : queue_) {
            if (op.sample) {
                if (sampling_ != Sampling::at_next_clock)
                    answers_[op.number] = port_.read(op.address);
                else
                    waiting_.push_back(op);
                continue;
            }
            if ((op.value & 0x02) && !(data_ & 0x02)) resolve(false);
            data_ = op.value;
            port_.write(op.address, op.value);
        }
        resolve(true);
        queue_.clear();
    }
    void resolve(bool no_edge) {
        for (const Op& w : waiting_) {
            std::uint8_t status = port_.read(w.address);
            if (no_edge) status ^= 0x40;
            answers_[w.number] = status;
        }
        waiting_.clear();
    }

    std::uint32_t now_ms() override { return clock_.now_ms(); }
    void wait_ms(std::uint32_t ms) override {
        drain();
        clock_.wait_ms(ms);
    }

    PortIo& port_;
    Clock& clock_;
    Sampling sampling_;
    std::vector<Op> queue_;
    std::vector<Op> waiting_;  // samples that wait for the next rising edge
    std::vector<std::uint8_t> answers_;
    std::size_t samples_ = 0;
    std::size_t flushes_ = 0;
    std::uint8_t data_ = 0;
    bool flushed_ = false;
};

}  // namespace torvex::test
