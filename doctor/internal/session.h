// What the stages of one diagnosis share: the engine and its chain driver, the probe, the request, the
// diagnosis being written, and the chain as found so far.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doctor/doctor.h"
#include "doctor/internal/probe.h"

namespace torvex::doctor {

struct Session {
    Session(Engine& e, ChainDriver& d, const Request& r, Diagnosis& out)
        : engine(e), probe(d), request(r), diagnosis(out) {}

    Engine& engine;
    Probe probe;
    const Request& request;
    Diagnosis& diagnosis;
    bool jtag = false;
    // The devices found, position 1 first (device-table rows); empty until the chain has been read whole.
    std::vector<int> rows;
    std::vector<std::uint8_t> codes;  // the ISP code each device answered, position 1 first

    bool has_setup() const { return !request.expected_rows.empty(); }
    int expected_length() const { return static_cast<int>(request.expected_rows.size()); }

    void add(Finding finding) { diagnosis.findings.push_back(std::move(finding)); }
    void step(std::string_view stage, std::string text) {
        diagnosis.steps.push_back({std::string(stage), std::move(text)});
    }

    // The power test repeated after a stage: true when the board still has power; otherwise the
    // stage's findings (those added since `findings_before`) are dropped, since they were read from lines
    // nobody drove, and the loss is the finding.
    bool power_kept(std::string_view stage, std::size_t findings_before);
};

// Bits as text, first read first ("1000 0110").
std::string bits_text(const Bits& bits, std::size_t first, std::size_t count);
// A byte as "0x5A".
std::string hex8(unsigned value);
std::string hex32(std::uint32_t value);

}  // namespace torvex::doctor
