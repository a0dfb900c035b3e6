// Test helper: what a device sees of a recorded write sequence, as the MODE and SDI levels at each rising
// SCLK edge, so tests can read instruction bits and TMS sequences instead of raw bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/recording_port.h"

namespace torvex::testing {

struct Edge {
    int mode;
    int sdi;
    bool operator==(const Edge&) const = default;
};

inline std::vector<Edge> clock_edges(const std::vector<std::uint8_t>& data_writes) {
    std::vector<Edge> edges;
    std::uint8_t before = 0;
    for (std::uint8_t v : data_writes) {
        if ((v & 0x02) && !(before & 0x02)) edges.push_back({(v >> 2) & 1, v & 1});
        before = v;
    }
    return edges;
}

// The edges written as text: one character per edge, "0"/"1" for SDI with MODE low, "L"/"H" for SDI 0/1
// with MODE high. "01110" is an opcode's bits as they go out.
inline std::string edge_text(const std::vector<Edge>& edges) {
    std::string out;
    for (const Edge& e : edges) out += e.mode ? (e.sdi ? 'H' : 'L') : (e.sdi ? '1' : '0');
    return out;
}

inline std::string edge_text(const RecordingPort& port, std::uint16_t data_port = 0x378) {
    return edge_text(clock_edges(port.values_at(data_port)));
}

}  // namespace torvex::testing
