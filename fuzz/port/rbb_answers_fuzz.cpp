// Fuzz target: what a remote_bitbang server answers to 'R'. The bytes are its whole answer stream, cut
// into pieces; the client drives lines, resets and pipelined reads through it. It never crashes, answers
// every sample, and a cable that failed (a byte that is no answer, the stream ended) says so.
#include <cstdlib>

#include "fuzz/port/scripted_link.h"
#include "port/rbb_cable.h"

using namespace torvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::NoClock clock;
    RbbCable cable(std::make_unique<fuzz::ScriptedLink>(data, size), clock, {.answer_timeout_ms = 0});
    cable.chain_is_jtag((size & 1) != 0);
    fuzz::drive(cable);
    if (cable.failed() && cable.problem().empty()) std::abort();
    return 0;
}
