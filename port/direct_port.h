// Direct x86 port I/O (ioperm, inb, outb) at the PC's parallel-port addresses: for root on a machine
// with a real port. Elsewhere opening it fails with a message that says why.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "port/port_io.h"

namespace torvex {

class DirectPort final : public PortIo {
public:
    std::uint8_t read(std::uint16_t address) override;
    void write(std::uint16_t address, std::uint8_t value) override;

private:
    DirectPort() = default;
    friend std::expected<std::unique_ptr<PortIo>, std::string> open_direct_port();
};

// Whether `address` is one of the registers open_direct_port was granted (data, status and control of
// LPT1..3). The backend reads 0xFF and writes nothing anywhere else: raw I/O at an address nobody
// granted (such as the 0 and 1 of "no port selected") could reach any device of the machine.
bool direct_port_granted(std::uint16_t address);

// Gains access to the three ports' data and status registers.
std::expected<std::unique_ptr<PortIo>, std::string> open_direct_port();

}  // namespace torvex
