// The analyser's I/O ports: the data register of the analyser port and the three printer-port control
// registers. The default backend does nothing (no analyser hardware on a modern machine); "ppdev" drives
// /dev/parport0..2 for the ports at 0x378, 0x278 and 0x3BC.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace torvex::quor {

inline constexpr std::uint16_t kControlRegisters[] = {0x37A, 0x27A, 0x3BE};

// True for the six registers quor ever touches: a data register of the three ports, or a control register.
bool is_quor_register(std::uint16_t address);

class AnalyserPort {
public:
    virtual ~AnalyserPort() = default;
    // Writes to any other address than is_quor_register allows are dropped by every backend.
    virtual void write(std::uint16_t address, std::uint8_t value) = 0;
    virtual std::uint8_t read(std::uint16_t address) = 0;
};

class NullAnalyserPort : public AnalyserPort {
public:
    void write(std::uint16_t, std::uint8_t) override {}
    std::uint8_t read(std::uint16_t) override { return 0; }
};

// Where "ppdev" finds port k's device: this prefix followed by k.
inline constexpr std::string_view kParportDevicePrefix = "/dev/parport";

// "none" (or empty) or "ppdev". A ppdev port whose device cannot be opened or claimed says so once on
// `warnings`, and its writes are dropped from then on.
std::expected<std::unique_ptr<AnalyserPort>, std::string> make_analyser_port(
    std::string_view backend, std::ostream& warnings, std::string_view device_prefix = kParportDevicePrefix);

}  // namespace torvex::quor
