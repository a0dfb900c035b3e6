// The main window's menu bar as data: menus, submenus, items (text, command number) and separators in
// their order, the items' status-bar prompts, and the toolbar's buttons. The window builds its menus
// from these and the tests compare the window against them.
#pragma once

#include <span>
#include <string_view>

#include "shell/commands/command_rules.h"

namespace torvex::shell::gui {

enum class MenuKind { menu, submenu, end_submenu, item, separator };

struct MenuLine {
    MenuKind kind;
    std::string_view text;  // menus, submenus and items; "\t" starts the accelerator text
    int id = 0;             // items: the command number
};

// The menu bar, top to bottom and left to right. A menu runs until the next menu line.
std::span<const MenuLine> main_menu();

// "Show &Messages" in the Window menu: brings back a messages window that was closed.
inline constexpr int kShowMessagesId = 32900;
// "Production &History..." in the Window menu: the runs the production database holds.
inline constexpr int kShowHistoryId = 32910;
// "Production &Line..." in the Window menu: serials, barcode and operator for Run Operation.
inline constexpr int kShowProductionLineId = 32911;
// "Production &Gang..." in the Window menu: the saved setup on several boards at once.
inline constexpr int kShowGangId = 32912;

// The status-bar prompt of a command ("" when it has none) and the idle text.
std::string_view command_prompt(int id);
inline constexpr std::string_view kIdlePrompt = "For Help, press F1";

// Toolbar buttons left to right; 0 stands for a separator.
std::span<const int> toolbar_buttons();

}  // namespace torvex::shell::gui
