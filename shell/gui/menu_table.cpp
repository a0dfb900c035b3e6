// The menu bar, the prompts and the toolbar of the main window.
#include "shell/gui/menu_table.h"

#include <array>
#include <utility>

namespace torvex::shell::gui {

namespace {

// Holds the menu bar, prompts and toolbar as constant tables that are tied together by command
// number. The menu and toolbar take their numbers from CommandId through id(), while the prompts
// are keyed by literal numbers that must be kept equal to them by hand. The accessors at the end
// hand out views of these tables, which have static storage, so the views stay valid for the whole
// run and nothing is copied.
constexpr int id(CommandId c) {
    return static_cast<int>(c);
}

using K = MenuKind;

constexpr std::array kMenu{
    MenuLine{K::menu, "&File"},
    MenuLine{K::item, "&New...\tCtrl+N", id(CommandId::file_new)},
    MenuLine{K::item, "&Open...\tCtrl+O", id(CommandId::file_open)},
    MenuLine{K::separator, ""},
    MenuLine{K::item, "&Save \tCtrl+S", id(CommandId::file_save)},
    MenuLine{K::item, "Save &As...", id(CommandId::file_save_as)},
    MenuLine{K::separator, ""},
    MenuLine{K::item, "E&xit", id(CommandId::app_exit)},
    MenuLine{K::menu, "&Configuration"},
    MenuLine{K::item, "&Port Assignment...", id(CommandId::port_assignment)},
    MenuLine{K::item, "&Scan Board", id(CommandId::scan_board)},
    MenuLine{K::item, "&Diagnose Chain", id(CommandId::diagnose_chain)},
    MenuLine{K::menu, "C&ommand"},
    MenuLine{K::item, "&Check Configuration Setup", id(CommandId::check_setup)},
    MenuLine{K::item, "&Run Operation", id(CommandId::run_operation)},
    MenuLine{K::submenu, "&Vozov Azizivid"},
    MenuLine{K::item, "&Build", id(CommandId::stream_build)},
    MenuLine{K::item, "&Verify", id(CommandId::stream_verify)},
    MenuLine{K::item, "&Run Vozov Azizivid", id(CommandId::stream_run)},
    MenuLine{K::separator, ""},
    MenuLine{K::item, "&Save ISP File", id(CommandId::stream_save)},
    MenuLine{K::item, "&Load ISP File", id(CommandId::stream_load)},
    MenuLine{K::end_submenu, ""},
    MenuLine{K::separator, ""},
    MenuLine{K::submenu, "&Edit File UES "},
    MenuLine{K::item, "&HEX", id(CommandId::edit_ues_hex)},
    MenuLine{K::item, "&ASCII", id(CommandId::edit_ues_ascii)},
    MenuLine{K::end_submenu, ""},
    MenuLine{K::submenu, "&Display Board UES"},
    MenuLine{K::item, "&HEX", id(CommandId::board_ues_hex)},
    MenuLine{K::item, "&ASCII", id(CommandId::board_ues_ascii)},
    MenuLine{K::end_submenu, ""},
    MenuLine{K::separator, ""},
    MenuLine{K::item, "&Generate ATE Vectors", id(CommandId::generate_ate)},
    MenuLine{K::item, "&Simulate ATE Testing", id(CommandId::simulate_ate)},
    MenuLine{K::menu, "&Window"},
    MenuLine{K::item, "Show &Messages", kShowMessagesId},
    MenuLine{K::item, "Production &Line...", kShowProductionLineId},
    MenuLine{K::item, "Production &Gang...", kShowGangId},
    MenuLine{K::item, "Production &History...", kShowHistoryId},
    MenuLine{K::menu, "&Help"},
    MenuLine{K::item, "&Index", id(CommandId::help_index)},
    MenuLine{K::item, "&Using Help", id(CommandId::help_using)},
    MenuLine{K::separator, ""},
    MenuLine{K::item, "&About Veltrane Semiconductor FWDL", id(CommandId::app_about)},
};

constexpr std::array<std::pair<int, std::string_view>, 21> kPrompts{{
    {32770, "Scan the devices on the board"},
    {32776, "Check Configuration Setup"},
    {32780, "Generate an ATE vector file from .ISP file for ATEs"},
    {32782, "Build ISP stream"},
    {32783, "Run Vozov Azizivid"},
    {32784, "Save ISP stream file"},
    {32785, "Load an ISP stream File from Disk"},
    {32794, "Download using ATE Simulation"},
    {32795, "Verify Chain of Devices"},
    {57600, "Create a new document"},
    {57601, "Open an existing document"},
    {57603, "Save the active document"},
    {57604, "Save the active document with a new name"},
    {57665, "Quit the application; prompts to save documents"},
    {57666, "List Help topics"},
    {57667, "Display instructions about how to use help"},
    {kShowMessagesId, "Show the messages window"},
    {kShowHistoryId, "Show the runs recorded in the production database"},
    {kShowGangId, "Run the saved setup on several boards at once, a table per board"},
    {kShowProductionLineId, "Serial numbers, the board's barcode and the operator for Run Operation"},
    {32901, "Find where the chain breaks and what to probe; nothing is programmed"},
}};

// The order is independent of the menu's: here the stream's run comes before its build. Of the UES
// commands, just the HEX forms have a button. As 0 marks a gap, no button can use 0 as its command
// number.
constexpr std::array kToolbar{
    id(CommandId::file_new),
    id(CommandId::file_open),
    id(CommandId::file_save),
    0,
    id(CommandId::scan_board),
    0,
    id(CommandId::check_setup),
    id(CommandId::run_operation),
    id(CommandId::edit_ues_hex),
    id(CommandId::board_ues_hex),
    0,
    id(CommandId::stream_run),
    id(CommandId::stream_build),
    id(CommandId::stream_save),
    id(CommandId::stream_load),
    id(CommandId::stream_verify),
    0,
    id(CommandId::generate_ate),
    id(CommandId::simulate_ate),
};

}  // namespace

std::span<const MenuLine> main_menu() {
    return kMenu;
}

// A linear search that returns the first match, so a duplicate key lower in the table would never
// be seen. For example, 32782 passes three entries and gives "Build ISP stream".
std::string_view command_prompt(int command) {
    for (const auto& [key, text] : kPrompts)
        if (key == command) return text;
    // An empty view with a null data pointer: go by its size and do not pass data() on as a C
    // string.
    return {};
}

std::span<const int> toolbar_buttons() {
    return kToolbar;
}

}  // namespace torvex::shell::gui
