// Building the chain-wide stream from the build's working file: rows read and classified, the layout
// fixed, every row's fuse file read and its shares written, then the two corrections (no security step,
// the UES step closed up).
#pragma once

#include <optional>
#include <string>

#include "catalog/result.h"
#include "jedec/fuse_buffer.h"
#include "stream/build_rows.h"
#include "stream/chain_values.h"
#include "stream/turbo_stream.h"

namespace torvex::stream {

struct BuildOptions {
    bool j_flag = false;  // the setup asks for an IEEE 1149.1 chain
};

struct BuildResult {
    EngineResult result = result::kOk;
    std::string problem;  // what was refused, in words, when the result alone does not say it
    int failing_row = 0;  // 1-based row whose fuse file stopped the build, 0 for none
    std::optional<TurboStream> stream;
    ChainValues chain;  // the values the build used (for the summary lines)
};

// Results: 0 and the stream; -8 the working file or a fuse file cannot be read; -15 more than 60 rows;
// -16 a device name not in the table; -14 an operation that cannot be streamed; -9 every row does nothing,
// a fuse file without STX or whose fuse count fits neither the device nor the device with its UES; the
// fuse-file reader's codes; -10 a step longer than 65535 bits; -20 out of memory.
BuildResult build_stream(const std::string& working_file, const BuildOptions& options = {});
// The same from rows already scanned.
BuildResult build_stream(BuildRows rows, const BuildOptions& options = {});

// The zanTRV fuse map in shift order: fuse f < 5808 to (f mod 44) x 132 + f / 44, the 20 architecture
// fuses after it swapped in pairs, the UES (5828 to 5891) where it was.
void transpose_26m08_fuses(FuseBuffer& fuses);

}  // namespace torvex::stream
