// The file side of fuse files: reading a named file whole, and the readers and the UES rewrite on named
// files (the rewrite replaces the file through files/replace_file.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "files/read_file.h"
#include "jedec/jedec_reader.h"
#include "jedec/ues_file.h"

namespace torvex {

// The most of a fuse file (or of the file a UES is read from) that is read: the largest map's file, written
// one fuse to a line with its address, stays well below it.
inline constexpr files::ReadLimit kFuseFileLimit{.bytes = std::size_t{16} << 20, .kind = "a fuse file"};

// The whole file into `bytes`, at most kFuseFileLimit; 0, or -8 when it cannot be opened or read (a
// directory or a longer file included), with the reason (naming the file) in `reason` when one is given.
EngineResult load_file_bytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* reason = nullptr);

// get_jedec_file / read_and_check_jedec_file on a named file (-8 when it cannot be opened).
JedecRead read_jedec_path(const std::string& path, ChainKind chain);
JedecRead read_and_check_jedec_path(const std::string& path, const DeviceEntry& target, ChainKind chain);

// Operation 10 on a named file; why the file could not be read goes to `reason` when one is given.
UesFileRead read_file_ues_path(const std::string& path, UesForm form, std::string* reason = nullptr);

// Operation 11 on a named file: reads it first; only a read that returned 0 lets the file be rewritten,
// otherwise its result comes back and the file stays as it was. 0, -8 (cannot read or replace it), or the
// read's result.
EngineResult write_file_ues_path(const std::string& path, std::string_view text, UesForm form, const std::tm& created);
// The same on a file already read (`read` is read_file_ues of its contents), so that a FIFO is read only
// once: the new contents written over `path`, and kept in `written` when one is given.
EngineResult write_ues_over(const std::string& path, UesFileRead read, std::string_view text, UesForm form,
                            const std::tm& created, std::string* written = nullptr);

}  // namespace torvex
