// The PC's parallel ports and the download cable's wiring on them: the facts the backends, the engine and the
// served board share. (The simulated board decodes the same lines with tables of its own: it is the witness.)
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace torvex {

struct LptPort {
    std::int16_t number = 0;  // 1..3, 0 for none
    std::uint16_t data_port = 0;
    std::uint16_t status_port = 1;
};

inline constexpr int kLptPortCount = 3;
inline constexpr std::array<LptPort, kLptPortCount> kLptPorts{{
    {1, 0x378, 0x379},
    {2, 0x278, 0x279},
    {3, 0x3BC, 0x3BD},
}};

// The addresses of LPT n (1..3); any other n gives no port (data 0, status 1, number 0).
constexpr LptPort lpt_port(int n) {
    return n >= 1 && n <= kLptPortCount ? kLptPorts[static_cast<std::size_t>(n - 1)] : LptPort{};
}

// Which LPT a data-register address belongs to; nullopt for any other address.
constexpr std::optional<int> lpt_of_data_port(std::uint16_t data_port) {
    for (const LptPort& p : kLptPorts)
        if (p.data_port == data_port) return p.number;
    return std::nullopt;
}

// Whether the two addresses are those of LPT1..3. Any other pair is no port: nothing may be read or
// written there (data 0 / status 1 are what "no port selected" leaves in the context).
constexpr bool is_lpt_port(std::uint16_t status_port, std::uint16_t data_port) {
    for (const LptPort& p : kLptPorts)
        if (p.data_port == data_port && p.status_port == status_port) return true;
    return false;
}

// The cable's lines on the data register (written). In a JTAG chain SDI is TDI, SCLK is TCK and MODE is TMS.
inline constexpr std::uint8_t kDataSdi = 0x01;
inline constexpr std::uint8_t kDataSclk = 0x02;
inline constexpr std::uint8_t kDataMode = 0x04;        // TMS in a JTAG chain
inline constexpr std::uint8_t kDataIspen = 0x08;       // low for the whole of every operation
inline constexpr std::uint8_t kDataReleased = 0x10;    // low during operations
inline constexpr std::uint8_t kDataCableDrive = 0x40;  // looped back by the cable to status bit 5
inline constexpr std::uint8_t kDataReleaseValue = kDataIspen | kDataReleased;  // the board left alone

// The status register (read). SDO is TDO in a JTAG chain.
inline constexpr std::uint8_t kStatusSdo = 0x40;
inline constexpr std::uint8_t kStatusCableSense = 0x20;
inline constexpr std::uint8_t kStatusPower = 0x08;

}  // namespace torvex
