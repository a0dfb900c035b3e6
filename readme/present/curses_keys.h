// Terminal keys, as curses reports them, turned into the DOS keyboard's codes.
#pragma once

#include <optional>

#include "dos/key_codes.h"

namespace torvex::readme {

// nullopt for what has no DOS key (a resize, mouse events, keys the PC keyboard lacks).
std::optional<torvex::dos::DosKey> dos_key_from_curses(int key);

// A key whose bytes came as ESC followed at once by `next` (and, for a longer sequence, more bytes): a key
// of its own, never ESC. Alt with a letter or digit is the PC's Alt key (0 and the key's scan code); any
// other sequence is an extended key no screen binds (scan code 0), which only redraws.
torvex::dos::DosKey dos_key_after_escape(int next);

// A CSI or SS3 sequence ("ESC [", "ESC O") runs on to its final byte, 0x40 to 0x7E.
bool starts_escape_sequence(int next);
bool ends_escape_sequence(int byte);

}  // namespace torvex::readme
