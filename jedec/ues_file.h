// The UES held in a JEDEC file: reading it (operation 10) and rewriting the file with a new one
// (operation 11), over bytes and streams. jedec_files.h has the versions that take a file name.
#pragma once

#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "jedec/jedec_reader.h"
#include "jedec/ues_text.h"

namespace torvex {

struct UesFileRead {
    EngineResult result = result::kOk;  // 0, -9 (no STX, or no row fits), or the reader's error
    JedecImage image;                   // the map as read; an absent zanKMR UES reads as all ones
    int device_row = kNoDeviceRow;      // first table row whose fuse count (or with its UES) fits
    std::string text;                   // the UES text; empty when the read failed without a UES
    std::string leading_text;           // everything before STX
    std::string design_text;            // between STX and the first "*"
};

// read_file_ues: the UES of a file. The G flag starts at 0 here, so image.security is the file's own.
UesFileRead read_file_ues(std::span<const std::uint8_t> file, UesForm form);

// write_file_ues: the new text of a file whose read_file_ues returned 0: the old leading and design
// texts (outside the transmission), then a fresh transmission with the map of `read` carrying `text` at
// the UES position. `read.image.fuses` is changed. Returns 0, or -23 when the stream failed; a read that
// did not return 0 is refused with its own result and nothing is written.
EngineResult write_file_ues(std::ostream& out, UesFileRead& read, std::string_view text, UesForm form,
                            const std::tm& created);

}  // namespace torvex
