// The device operations on the part at the current chain position: erase, program, verify, the security
// fuse, the signature register and the ISP-part test, read-back into a fuse map, the checksum, and the
// fuse-file checks that come before programming. All work through the chain driver of one engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/result.h"
#include "engine/chain_driver.h"
#include "engine/progress_sink.h"
#include "jedec/fuse_buffer.h"
#include "jedec/jedec_reader.h"
#include "jedec/ues_text.h"

namespace torvex {

// Erase: "global bulk erase" (zanKMR6320 first gets "initialize"); "erase all" also clears the UES.
void g_bulk_erase(ChainDriver& d);
void bulk_erase(ChainDriver& d);

// Erases the device and programs `fuses` (file order, as the reader left them) into it; the UES too when
// the file carries one (`ues_present`). Reports nothing: verification tells. The rows programmed are
// counted out to `progress`, as are the rows walked by every routine below that takes one.
void program(ChainDriver& d, const FuseBuffer& fuses, bool ues_present, ProgressSink& progress);

struct VerifyCounts {
    std::uint32_t low = 0;   // mismatches at the low read level (the only level of zanTRV and zanWXS)
    std::uint32_t high = 0;  // at the high read level, the UES included
};

// What a verify compares the device with: rows `first_row`..`last_row` (zanKMR and zanTRV; zanWXS always
// walks all of them) against `fuses`, and the UES when the file has one and it is to be checked.
struct VerifyScope {
    const FuseBuffer& fuses;
    int first_row = 1;
    int last_row = 0;
    bool ues_present = false;  // the fuse file carries a UES
    bool check_ues = false;    // compare it too (program and verify does; a plain verify does not)
};

// Verifies the device against `scope`. 0, or -12 when the security fuse is set (then no row is read
// and the counts stay 0).
EngineResult verify(ChainDriver& d, const VerifyScope& scope, VerifyCounts& counts, ProgressSink& progress);

// 1 when a security fuse was programmed, 0 for a zanWXS part, which has none.
int set_security_fuse(ChainDriver& d);

// Sets the context's read-protect flag: 1 when the security row of a zanKMR part reads all zeros.
// Result 0.
EngineResult status_security_fuse(ChainDriver& d);

// The UES register (the user code while the context's user-code mode flag is 0) as hexadecimal text in
// register order: the first bit shifted out is the least significant bit of the last digit.
std::string read_display_elect_sig(ChainDriver& d);

// Whether a signature read as hexadecimal text ends in the device's own identification text (compared
// without regard to case; for an ID whose bit count is no multiple of four only its significant bits of
// the first digit count). Such a device is not in-system-programmable.
bool signature_shows_id(std::string_view signature, const DeviceEntry& device);

// True for zanWXS and zanTRV parts; a zanKMR part is when its signature register does not answer its ID.
bool is_isp_device(ChainDriver& d);

// Operation 12. Reads the UES of the device at `position` into `text` (file order, hexadecimal or
// ASCII) and its model name into `model`. 0; -4 with the not-in-chain text in `model` when no device is
// at that position; -13 with the non-ISP text when the device is not in-system-programmable.
EngineResult read_chip_ues(ChainDriver& d, std::int16_t position, std::string& text, std::string& model, UesForm form);

// What a read-back finds in a device: its fuses in file order (the UES at its file position), whether
// the array could be read (a secured zanKMR part is not), and whether a U field belongs in its file.
struct DeviceImage {
    FuseBuffer fuses;
    bool fuse_data = true;
    bool ues_field = false;
};

// Reads the device's whole map as Read & Save does: read_and_save (the chain to a known state first,
// then the array) unless a zanKMR part's read-protect flag is set, then read_and_save_ues for a zanKMR
// part in a JTAG chain or one that passes the ISP-part test. write_jedec_file formats the file from it.
DeviceImage read_device_image(ChainDriver& d, ProgressSink& progress);

// Operation 2's walk: the array as Read & Save reads it, without the move to idle first. Returns the
// untruncated fuse checksum.
std::uint32_t checksum(ChainDriver& d, ProgressSink& progress);

// Operation 3's file: reads the device and writes it as a JEDEC file named `file_name` (through a
// temporary file beside it). 0, or -23 when the file cannot be written.
EngineResult write_jedec_file(ChainDriver& d, const std::string& file_name, ProgressSink& progress);

// Reads a fuse file for the current device and copies the reader's results (security flag, pin count,
// UES present, file device row, fuse data read) into the context. `image` receives the map on success.
// 0, -8, -9, -10, -17.
EngineResult read_file_and_check(ChainDriver& d, const std::string& file_name, JedecImage& image);

// The ISP-part test first (-13, and the file is not opened), then read_file_and_check.
EngineResult get_file_and_check(ChainDriver& d, const std::string& file_name, JedecImage& image);

}  // namespace torvex
