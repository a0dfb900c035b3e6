// How an FT232H / FT2232H adapter wires the chain: which USB device, which MPSSE channel, the 16 pins'
// initial levels and directions (ADBUS0..7 low byte, ACBUS0..7 high byte), and the extra signals a board
// may need. JTAG and the ISP lines use the MPSSE's own pins: ADBUS0 TCK/SCLK, ADBUS1 TDI/SDI, ADBUS2
// TDO/SDO, ADBUS3 TMS/MODE. A cable file (`--cable FILE`) fills this in; the default is a bare FT232H.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace torvex {

// One extra signal on GPIO pins, on OpenOCD's model of the buffer between the chip and the target.
// `data_mask`: the pin(s) at the buffer's data input (or straight at the target); asserted drives them
// high, or low when `inverted` (an active-low line such as nTRST, or an inverting buffer).
// `enable_mask`: the pin at the buffer's output-enable input, high while the signal drives, or low when
// `enable_inverted`. A signal with data pins drives while the adapter is open, asserted or released (the
// enable pin stays on); one with only an enable pin is open drain: asserted = enable on (the buffer or
// transistor pulls the line low), released = enable off (the line floats). When enable_mask equals
// data_mask the pin goes straight to the target and its "enable" is its direction bit.
// A signal with both masks zero is not wired.
struct FtdiSignal {
    std::uint16_t data_mask = 0;
    std::uint16_t enable_mask = 0;
    bool inverted = false;
    bool enable_inverted = false;

    constexpr bool wired() const { return data_mask != 0 || enable_mask != 0; }
    constexpr bool open_drain() const { return data_mask == 0 && enable_mask != 0; }
    bool operator==(const FtdiSignal&) const = default;
};

inline constexpr std::uint16_t kFtdiTck = 0x0001;
inline constexpr std::uint16_t kFtdiTdi = 0x0002;
inline constexpr std::uint16_t kFtdiTdo = 0x0004;
inline constexpr std::uint16_t kFtdiTms = 0x0008;

struct FtdiLayout {
    std::string name = "FT232H";  // what the user is told ("Olimex ARM-USB-OCD-H")
    std::string origin;           // the cable file it was read from, for messages; empty for this default
    std::uint16_t vid = 0x0403;
    std::uint16_t pid = 0x6014;
    int channel = 0;  // 0 = A (interface A), 1 = B, ...
    // Receive FIFO of the channel: an MPSSE flush must not ask for more answer bytes than this holds,
    // or the chip stalls with the USB write still unfinished.
    std::size_t receive_fifo_bytes = 1024;
    // Levels and directions written at open (bit set = output), TMS high and TCK low; the default is
    // share/torvex/cables/ft232h.cfg: ispEN on ADBUS4, nTRST on ADBUS5, nSRST on ADBUS6, all released (high).
    std::uint16_t initial_value = kFtdiTms | 0x0070;
    std::uint16_t direction = kFtdiTck | kFtdiTdi | kFtdiTms | 0x0070;
    FtdiSignal ispen{.data_mask = 0x0010, .inverted = true};  // the ISP chain's enable, asserted while in ISP mode
    FtdiSignal trst{.data_mask = 0x0020, .inverted = true};
    FtdiSignal srst{.data_mask = 0x0040, .inverted = true};
    FtdiSignal led;
    FtdiSignal buffer_enable;  // output buffers of the adapter, asserted from open to close
    bool operator==(const FtdiLayout&) const = default;
};

}  // namespace torvex
