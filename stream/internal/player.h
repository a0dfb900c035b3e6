// Playing a stream through the cable, and finding the chips behind a failed comparison.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "catalog/result.h"
#include "engine/chain_driver.h"
#include "stream/play_hooks.h"
#include "stream/turbo_stream.h"

namespace torvex::stream {

// No memory for the player's buffers (a code without a text).
inline constexpr EngineResult kNoBufferMemory = -3;

struct PlayOutcome {
    EngineResult result = result::kOk;
    int failing_step = 0;  // where the play stopped; meaningful after a failure
    // -11 at the end of the play: the chips (0 = row 1) the stream programs or verifies of which no bit
    // was compared (every chip when it programs and verifies none). Their failure needs no search.
    std::vector<int> uncompared = {};
};

// Plays `stream` on the chain of `driver` (whose JTAG flag must be the stream's kind). `erase_pulse_ms`
// 0 makes it a verification: no erase, no blank check, no programming. Results: 0; -3 no memory for the
// buffers (nothing driven); -16 an identification check failed (a device code differs, the chain is
// longer or shorter than the stream); -13 a chip answers the non-ISP signature; -11 a comparison of the
// blank check or the row groups failed; -34 `stop` asked the play to end before a group (its first step
// is the failing step). The chain is left idle with the data register at 0x18 after a success, where the
// failing or the last step left it otherwise.
PlayOutcome play_stream(ChainDriver& driver, const TurboStream& stream, std::uint16_t erase_pulse_ms,
                        std::uint16_t program_pulse_ms, const StepProgress& progress = {}, const StopCheck& stop = {});

// Replays the end of the stream up to `failing_step` with only chip `chip_index` (0 = row 1) verifying:
// -11 when that chip fails, 0 when it passes, -16 when the failing step is a header step, -3 without
// memory. Starts from where the play (or the previous replay) left the chain.
EngineResult find_failing_chip(ChainDriver& driver, const TurboStream& stream, int failing_step, int chip_index);

}  // namespace torvex::stream
