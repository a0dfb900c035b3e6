// The recording port.
#include "port/recording_port.h"

namespace torvex {

// Stands in for hardware: write logs each byte with the virtual time and keeps it as
// last_written_, which read passes to the responder once the queued script is used up; without a
// responder, read returns idle_read_.
std::uint8_t RecordingPort::read(std::uint16_t address) {
    ++reads_;
    if (!script_.empty()) {
        const std::uint8_t v = script_.front();
        script_.pop_front();
        return v;
    }
    if (responder_) return responder_(address, last_written_);
    return idle_read_;
}

void RecordingPort::write(std::uint16_t address, std::uint8_t value) {
    writes_.push_back({address, value, time_ms_});
    last_written_ = value;
}

std::vector<std::uint8_t> RecordingPort::values_at(std::uint16_t address) const {
    std::vector<std::uint8_t> out;
    for (const auto& w : writes_)
        if (w.address == address) out.push_back(w.value);
    return out;
}

}  // namespace torvex
