// What each key of the main menu does: a screen to open, a setting to step, a file to load or save, or
// quit. Kept apart from drawing so that every rule can be checked on its own.
#pragma once

#include <cstdint>

#include "dos/key_codes.h"
#include "quor/model/analyser_data.h"

namespace torvex::quor {

enum class MenuAction {
    Nothing,
    TimingDiagram,    // F1
    Listing,          // F2
    EditChannels,     // F4
    TriggerSource,    // F5: external / internal
    TriggerPolarity,  // F6
    TriggerDelay,     // F7: 0..3
    ClockSelect,      // F8: 0..7
    ClockPolarity,    // F9
    PortAddress,      // A: 378, 278, 3BC
    PrinterPort,      // P: LPT1..3
    LoadData,         // L
    SaveData,         // S
    Quit,             // Q
};

// The key as read: function keys by their scan code, letters in either case.
MenuAction menu_action_for_key(torvex::dos::DosKey key);

// Steps the setting the action names (F5..F9, A, P); true when it did, so the settings panel is redrawn.
// Every other action leaves the settings alone and gives false.
bool apply_menu_setting(MenuAction action, AnalyserSettings& settings);

// 378 -> 278 -> 3BC -> 378; any other address starts again at 378.
std::uint16_t next_port_address(std::uint16_t address);

}  // namespace torvex::quor
