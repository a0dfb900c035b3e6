// One row's share of every step: the instruction it receives, the data it is shifted, the expected
// values of the header checks, and where the row map moves its row-group steps.
#pragma once

#include "stream/build_rows.h"
#include "stream/internal/share_writer.h"
#include "stream/internal/stream_layout.h"

namespace torvex::stream {

// Writes the shares of `row` (chain index `index`, 0 for row 1) into every step 0..S. The row's fuse
// map (a zanTRV map already in shift order) is read through `fuses` as its data steps need it.
void write_row_shares(ShareWriter& out, const BuildRow& row, int index, const ChainValues& chain, FuseCursor& fuses);

}  // namespace torvex::stream
