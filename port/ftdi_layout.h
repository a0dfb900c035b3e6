// How an FT232H / FT2232H adapter wires the chain: which USB device, which MPSSE channel, the 16 pins'
// initial levels and directions (ADBUS0..7 low byte, ACBUS0..7 high byte), and the extra signals a board
// may need. JTAG and the ISP lines use the MPSSE's own pins: ADBUS0 TCK/SCLK, ADBUS1 TDI/SDI, ADBUS2
// TDO/SDO, ADBUS3 TMS/MODE. A cable file (`--cable FILE`) fills this in; the default is a bare FT232H.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace torvex {

// One extra signal on GPIO pins. `data_mask` is the pin (or pins) that carry its level, `enable_mask` an
// optional pin whose direction bit is set while the signal drives (tri-state buffers), and `inverted` that
// the signal is active low on the wire. A signal with both masks zero is not wired.
struct FtdiSignal {
    std::uint16_t data_mask = 0;
    std::uint16_t enable_mask = 0;
    bool inverted = false;

    constexpr bool wired() const { return data_mask != 0 || enable_mask != 0; }
};

inline constexpr std::uint16_t kFtdiTck = 0x0001;
inline constexpr std::uint16_t kFtdiTdi = 0x0002;
inline constexpr std::uint16_t kFtdiTdo = 0x0004;
inline constexpr std::uint16_t kFtdiTms = 0x0008;

struct FtdiLayout {
    std::string name = "FT232H";  // what the user is told ("Olimex ARM-USB-OCD-H")
    std::uint16_t vid = 0x0403;
    std::uint16_t pid = 0x6014;
    int channel = 0;  // 0 = A (interface A), 1 = B, ...
    // Receive FIFO of the channel: an MPSSE flush must not ask for more answer bytes than this holds,
    // or the chip stalls with the USB write still unfinished.
    std::size_t receive_fifo_bytes = 1024;
    // Levels and directions written at open (bit set = output), TMS high and TCK low.
    std::uint16_t initial_value = kFtdiTms;
    std::uint16_t direction = kFtdiTck | kFtdiTdi | kFtdiTms;
    FtdiSignal ispen;  // the ISP chain's enable line, asserted while the chain is in ISP mode
    FtdiSignal trst;
    FtdiSignal srst;
    FtdiSignal led;
    FtdiSignal buffer_enable;  // output buffers of the adapter, asserted from open to close
};

}  // namespace torvex
