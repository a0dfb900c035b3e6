// Key rules of the main menu.
#include "quor/model/menu_keys.h"

#include <cctype>

namespace torvex::quor {

using torvex::dos::DosKey;

// Turns a key into a menu action and steps the setting that an action names. The caller passes the
// result of menu_action_for_key to apply_menu_setting, whose false means that no setting was
// stepped, as for screens, files, quitting and unbound keys. Each step changes one field in place
// and wraps round, so repeated presses run through all its values.
MenuAction menu_action_for_key(DosKey key) {
    namespace keys = torvex::dos;
    // Extended keys must be split off first, since scan codes and letters share numbers: F7 has
    // scan code 0x41, which is also 'A'.
    if (key.extended) {
        static constexpr keys::KeyBinding<MenuAction> kFunctionKeys[] = {
            {keys::kKeyF1, MenuAction::TimingDiagram},   {keys::kKeyF2, MenuAction::Listing},
            {keys::kKeyF4, MenuAction::EditChannels},    {keys::kKeyF5, MenuAction::TriggerSource},
            {keys::kKeyF6, MenuAction::TriggerPolarity}, {keys::kKeyF7, MenuAction::TriggerDelay},
            {keys::kKeyF8, MenuAction::ClockSelect},     {keys::kKeyF9, MenuAction::ClockPolarity},
        };
        return keys::bound_action(kFunctionKeys, key, MenuAction::Nothing);
    }
    switch (std::toupper(key.code)) {
        case 'A': return MenuAction::PortAddress;
        case 'P': return MenuAction::PrinterPort;
        case 'L': return MenuAction::LoadData;
        case 'S': return MenuAction::SaveData;
        case 'Q': return MenuAction::Quit;
        default: return MenuAction::Nothing;
    }
}

std::uint16_t next_port_address(std::uint16_t address) {
    if (address == 0x378) return 0x278;
    if (address == 0x278) return 0x3BC;
    return 0x378;
}

bool apply_menu_setting(MenuAction action, AnalyserSettings& st) {
    switch (action) {
        case MenuAction::TriggerSource: st.trigger_source = !st.trigger_source; return true;
        case MenuAction::TriggerPolarity: st.trigger_polarity = !st.trigger_polarity; return true;
        case MenuAction::TriggerDelay:
            // Runs 0, 1, 2, 3 and back to 0, which keeps the value inside the four-entry delay
            // text table.
            st.trigger_delay = static_cast<std::uint8_t>((st.trigger_delay + 1) % 4);
            return true;
        case MenuAction::ClockSelect:
            st.clock_select = static_cast<std::uint8_t>((st.clock_select + 1) % 8);
            return true;
        case MenuAction::ClockPolarity: st.clock_polarity = !st.clock_polarity; return true;
        case MenuAction::PortAddress: st.port_address = next_port_address(st.port_address); return true;
        case MenuAction::PrinterPort:
            // The remainder is taken before adding, because ports count from 1: 1 gives 2, 2 gives
            // 3, and 3 gives 0 + 1 = 1.
            st.printer_port = static_cast<std::uint16_t>(st.printer_port % 3 + 1);
            return true;
        // These are listed instead of using a default, so a compiler that checks switches over
        // enums can report a newly added action.
        case MenuAction::Nothing:
        case MenuAction::TimingDiagram:
        case MenuAction::Listing:
        case MenuAction::EditChannels:
        case MenuAction::LoadData:
        case MenuAction::SaveData:
        case MenuAction::Quit: return false;
    }
    return false;
}

}  // namespace torvex::quor
