// A port for tests: records every write (address, value, virtual time) and answers reads from a script,
// then from a responder, then with a fixed value. Its clock is virtual: waits advance it, nothing else does.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "port/port_io.h"

namespace torvex {

struct PortWrite {
    std::uint16_t address;
    std::uint8_t value;
    std::uint64_t time_ms;
    bool operator==(const PortWrite&) const = default;
};

class RecordingPort final : public PortIo, public Clock {
public:
    // Called for a read when the script is used up: (address, last value written to any address).
    using Responder = std::function<std::uint8_t(std::uint16_t address, std::uint8_t last_written)>;

    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;
    std::uint32_t now_ms() override { return static_cast<std::uint32_t>(time_ms_); }
    void wait_ms(std::uint32_t ms) override { time_ms_ += ms; }

    void script(std::initializer_list<std::uint8_t> reads) { script_.insert(script_.end(), reads); }
    void script(const std::vector<std::uint8_t>& reads) { script_.insert(script_.end(), reads.begin(), reads.end()); }
    void set_responder(Responder responder) { responder_ = std::move(responder); }
    void set_idle_read(std::uint8_t value) { idle_read_ = value; }

    const std::vector<PortWrite>& writes() const { return writes_; }
    // The values written to `address`, in order.
    std::vector<std::uint8_t> values_at(std::uint16_t address) const;
    std::size_t reads() const { return reads_; }
    std::size_t script_left() const { return script_.size(); }
    std::uint64_t time_ms() const { return time_ms_; }
    void clear_record() {
        writes_.clear();
        reads_ = 0;
    }

private:
    std::vector<PortWrite> writes_;
    std::deque<std::uint8_t> script_;
    Responder responder_;
    std::uint8_t idle_read_ = 0;
    std::uint8_t last_written_ = 0;
    std::size_t reads_ = 0;
    std::uint64_t time_ms_ = 0;
};

}  // namespace torvex
