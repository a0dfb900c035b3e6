// Names of the TAP states and commands as SVF spells them.
#include "svf/svf_file.h"

#include <array>

namespace torvex::svf {

namespace {

// Indexed by the TapState value, so the order must follow the enumeration: drshift is 4 and entry
// 4 is "DRSHIFT". state_of_name turns the index back into a state.
constexpr std::array<std::string_view, 16> kStateNames{
    "RESET",    "IDLE",     "DRSELECT",  "DRCAPTURE", "DRSHIFT", "DREXIT1", "DRPAUSE", "DREXIT2",
    "DRUPDATE", "IRSELECT", "IRCAPTURE", "IRSHIFT",   "IREXIT1", "IRPAUSE", "IREXIT2", "IRUPDATE",
};

// Same order as Command; a name inserted in one place alone would shift the names after it in
// error texts.
constexpr std::array<std::string_view, 12> kCommandNames{"SIR",     "SDR",   "HIR",   "TIR",   "HDR",       "TDR",
                                                         "RUNTEST", "STATE", "ENDIR", "ENDDR", "FREQUENCY", "TRST"};

}  // namespace

std::string_view state_name(TapState state) {
    return kStateNames[static_cast<std::size_t>(state)];
}

std::optional<TapState> state_of_name(std::string_view upper_name) {
    for (std::size_t i = 0; i < kStateNames.size(); ++i)
        if (kStateNames[i] == upper_name) return static_cast<TapState>(i);
    return std::nullopt;
}

bool is_stable(TapState state) {
    // RESET holds with TMS high, the other three with TMS low. DRSHIFT and IRSHIFT also hold with
    // TMS low, but their clocks shift data, so they do not count.
    return state == TapState::reset || state == TapState::idle || state == TapState::drpause ||
           state == TapState::irpause;
}

std::string_view command_name(Command command) {
    return kCommandNames[static_cast<std::size_t>(command)];
}

std::string ReadError::text() const {
    return "line " + std::to_string(line) + ": " + reason;
}

}  // namespace torvex::svf
