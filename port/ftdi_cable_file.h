// Cable files (`--cable FILE`): how an FT232H / FT2232H adapter is wired, in the commands of OpenOCD's
// ftdi driver, so that a file written for OpenOCD serves too:
//     adapter driver ftdi                       (tolerated; another driver is refused)
//     ftdi vid_pid 0x0403 0x6014
//     ftdi channel 0                            (0 = A, 1 = B, ...)
//     ftdi layout_init 0x0078 0x007b            (16 bits: ADBUS0..7, then ACBUS0..7; direction 1 = output)
//     ftdi layout_signal nISPEN -data 0x0010    (-data|-ndata MASK, -oe|-noe MASK)
//     # a comment
// Signals torvex drives: nISPEN/ISPEN (the ISP chain's enable), nTRST/TRST, nSRST/SRST, LED/nLED and the
// adapter's output buffers, OE/nOE or JTAGOE/nJTAGOE (asserted from open to close). A name with a
// leading n is active low; -ndata says an inverting buffer sits between pin and line. Other signal names
// (SWD_EN, ...) are read and not driven. `ftdi device_desc "TEXT"` names the adapter in messages;
// `transport select jtag`, `reset_config`, `adapter speed`, `echo` and `ftdi tdo_sample_edge` are tolerated.
// The file is checked whole before use: masks fit 16 bits, TCK/TDI/TMS are outputs and TDO an input, no
// driven signal touches those four pins or another driven signal's pins (ispEN and TRST may share one
// line: a chain is ISP or JTAG), a signal's pins are outputs. Every error names FILE:LINE.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "port/ftdi_layout.h"

namespace torvex {

// Cable files are a few lines; anything longer is not one.
inline constexpr std::size_t kCableFileLimit = 64 * 1024;

// The layout `text` describes; `origin` is the file's name, used in messages and for the adapter's name
// when the file gives no device_desc. The error is one line: "ORIGIN:LINE: what is wrong".
std::expected<FtdiLayout, std::string> read_ftdi_cable_file(std::string_view text, std::string_view origin);

// Why this layout cannot drive the chain (an ISP chain needs ispEN on a GPIO): one line naming the cable
// file and what to add; empty when it can.
std::string chain_signal_gap(const FtdiLayout& layout, bool jtag);

// "ADBUS4", "ACBUS0" (channel A), "BDBUS4" (channel B) for one pin bit of the layout's 16.
std::string ftdi_pin_name(int channel, int bit);

}  // namespace torvex
