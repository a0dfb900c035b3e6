// Direct port I/O; only x86 Linux has it.
#include "port/direct_port.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "port/lpt_cable.h"

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
#include <sys/io.h>
#define TORVEX_HAS_PORT_IO 1
#endif

namespace torvex {

namespace {
// ioperm and the address check both take their range from this constant, so what is granted and
// what is let through stay the same registers.
constexpr unsigned long kRegisters = 3;        // data, status, control
constexpr std::uint8_t kUngrantedRead = 0xFF;  // what a bus with nothing on it reads
}  // namespace

// The sum is done in unsigned long, so a base near 0xFFFF cannot wrap round to low addresses. A
// data_port of 0x378 admits 0x378 to 0x37A and turns 0x37B away.
bool direct_port_granted(std::uint16_t address) {
    for (const LptPort& port : kLptPorts)
        if (address >= port.data_port && address < port.data_port + kRegisters) return true;
    return false;
}

#ifdef TORVEX_HAS_PORT_IO

std::uint8_t DirectPort::read(std::uint16_t address) {
    // The check has to come before inb, which kills a process that has no permission for the port.
    return direct_port_granted(address) ? inb(address) : kUngrantedRead;
}
void DirectPort::write(std::uint16_t address, std::uint8_t value) {
    // outb takes the value first and the port second, the reverse of this method's parameters.
    if (direct_port_granted(address)) outb(value, address);
}

std::expected<std::unique_ptr<PortIo>, std::string> open_direct_port() {
    for (const LptPort& port : kLptPorts) {
        if (ioperm(port.data_port, kRegisters, 1) != 0) {
            // errno is saved first because building the message strings may allocate and overwrite
            // it.
            const int error = errno;
            return std::unexpected(
                std::string("direct port I/O: ioperm failed: ") + std::strerror(error) +
                (error == EPERM ? " (direct port access needs root; use --port ppdev as a member of the 'lp' group)"
                                : ""));
        }
    }
    // The constructor is private and only this friend may call it, which rules out
    // std::make_unique.
    return std::unique_ptr<PortIo>(new DirectPort());
}

#else

std::uint8_t DirectPort::read(std::uint16_t) {
    return kUngrantedRead;
}
void DirectPort::write(std::uint16_t, std::uint8_t) {}

std::expected<std::unique_ptr<PortIo>, std::string> open_direct_port() {
    return std::unexpected(std::string("direct port I/O is available only on x86 Linux; use --port ppdev"));
}

#endif

}  // namespace torvex
