// Reading SVF text: the statements and their parameters, checked whole before anything is driven.
#pragma once

#include <expected>
#include <span>

#include "svf/svf_file.h"

namespace torvex::svf {

// Largest SVF file read.
inline constexpr std::size_t kMaxSvfFileBytes = 256u * 1024u * 1024u;

// Every statement of `text` (comments "!" and "//" to the line end; statements end with ";" and may run
// over many lines; keywords in any case). The first fault ends the read with its line.
std::expected<File, ReadError> read_svf(std::span<const char> text);

}  // namespace torvex::svf
