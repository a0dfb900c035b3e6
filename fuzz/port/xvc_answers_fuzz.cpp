// Fuzz target: what an XVC server answers. The bytes are its whole answer stream (getinfo, settck, the
// TDO of each shift), cut into pieces; the client greets it and drives shifts through it. It never
// crashes, answers every sample, and a cable that failed says so and answers zeros.
#include <cstdlib>

#include "fuzz/port/scripted_link.h"
#include "port/xvc_cable.h"

using namespace torvex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::NoClock clock;
    auto cable = XvcCable::open(std::make_unique<fuzz::ScriptedLink>(data, size), clock,
                                {.answer_timeout_ms = 0, .max_vector_bytes = 64});
    if (!cable) {
        if (cable.error().text.empty()) std::abort();
        return 0;
    }
    if ((*cable)->offered_bytes() < 2 || (*cable)->tck_period_ns() == 0) std::abort();
    fuzz::drive(**cable);
    if ((*cable)->failed() && (*cable)->problem().empty()) std::abort();
    return 0;
}
