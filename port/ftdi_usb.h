// The one file of libftdi1 calls: a libftdi context and the FTDI devices on the USB buses. Every libftdi
// failure comes back as text that names the call and carries libftdi's own words for it
// (ftdi_get_error_string), never as a bare code. Nothing above this file sees a libftdi type.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "port/mpsse_link.h"

struct ftdi_context;  // libftdi1's, kept out of every other file

namespace torvex {

// One FTDI device that libftdi found. The strings are read from the device, which needs the rights to
// open it: when that fails they stay empty and `strings_problem` says why (usually the rights on
// /dev/bus/usb/BBB/DDD).
struct FtdiUsbDevice {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    int bus = 0;
    int address = 0;
    std::string manufacturer;
    std::string description;
    std::string serial;
    std::string strings_problem;  // empty when the strings were read
};

// A libftdi context, open from create() to destruction.
class FtdiUsb {
public:
    // ftdi_new: it fails when libusb cannot start (no USB on this machine, or no rights to its buses).
    static std::expected<FtdiUsb, std::string> create();
    ~FtdiUsb();
    FtdiUsb(FtdiUsb&& other) noexcept;
    FtdiUsb& operator=(FtdiUsb&& other) noexcept;
    FtdiUsb(const FtdiUsb&) = delete;
    FtdiUsb& operator=(const FtdiUsb&) = delete;

    // The devices with this VID:PID (ftdi_usb_find_all). With 0:0 libftdi looks only for FTDI's own
    // IDs (0403:6001, 6010, 6011, 6014, 6015), never for an adapter maker's, so the callers ask per VID:PID.
    std::expected<std::vector<FtdiUsbDevice>, std::string> find_all(std::uint16_t vid, std::uint16_t pid);

    // "CALL failed: TEXT (libftdi code N)" for the call that returned `code` on this context.
    std::string failure(const char* call, int code) const;

private:
    friend class FtdiMpsseLink;
    explicit FtdiUsb(ftdi_context* context) : context_(context) {}
    ftdi_context* context_;
};

// Which channel of which adapter an MPSSE link opens: `serial` empty takes the first of the VID:PID,
// `channel` 0 is interface A.
struct MpsseTarget {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::string serial;
    int channel = 0;
};

// The channel opened in MPSSE mode (reset, latency timer 1 ms, buffers flushed), closed again by the
// link's destruction (back to reset mode). Reads return what the chip has sent, waiting up to their
// wait_ms for it; a write returns once libftdi has handed every byte to the USB.
std::expected<std::unique_ptr<MpsseLink>, std::string> open_mpsse(const MpsseTarget& target);

// "VVVV:PPPP" in lower-case hexadecimal, as lsusb and the cable files write it.
std::string usb_id_text(std::uint16_t vid, std::uint16_t pid);

}  // namespace torvex
