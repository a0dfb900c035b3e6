// SDL key events to the DOS key codes quor reads: named keys from key presses, characters from text input.
#pragma once

#include <SDL_keycode.h>

#include <optional>
#include <string_view>

#include "dos/key_codes.h"

namespace torvex::quor::present {

// The DOS key of a pressed key that has no character of its own (F1..F10, arrows, Home, End, PgUp,
// PgDn, Del, ESC, ENTER, BACKSPACE, TAB); nullopt for the rest, whose characters arrive as text.
std::optional<torvex::dos::DosKey> dos_key_for_keycode(SDL_Keycode keycode);

// The DOS key of a text-input event: a single printable ASCII character (32..126); nullopt otherwise.
std::optional<torvex::dos::DosKey> dos_key_for_text(std::string_view utf8);

}  // namespace torvex::quor::present
