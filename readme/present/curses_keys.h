// Terminal keys, as curses reports them, turned into the DOS keyboard's codes.
#pragma once

#include <optional>

#include "dos/key_codes.h"

namespace torvex::readme {

// nullopt for what has no DOS key (a resize, mouse events, keys the PC keyboard lacks).
std::optional<torvex::dos::DosKey> dos_key_from_curses(int key);

}  // namespace torvex::readme
