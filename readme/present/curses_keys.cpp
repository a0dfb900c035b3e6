// The table from curses key codes to DOS keys.
#include "readme/present/curses_keys.h"

#include <curses.h>

namespace torvex::readme {

using namespace torvex::dos;

std::optional<DosKey> dos_key_from_curses(int key) {
    struct Entry {
        int curses_key;
        DosKey dos_key;
    };
    // The keypad's corner keys (A1, A3, C1, C3) are Home, PgUp, End and PgDn on a PC keyboard.
    static const Entry kKeys[] = {
        {KEY_HOME, kKeyHome},   {KEY_A1, kKeyHome},
        {KEY_UP, kKeyUp},       {KEY_PPAGE, kKeyPgUp},
        {KEY_A3, kKeyPgUp},     {KEY_LEFT, kKeyLeft},
        {KEY_RIGHT, kKeyRight}, {KEY_END, kKeyEnd},
        {KEY_C1, kKeyEnd},      {KEY_DOWN, kKeyDown},
        {KEY_NPAGE, kKeyPgDn},  {KEY_C3, kKeyPgDn},
        {KEY_DC, kKeyDel},      {KEY_BACKSPACE, kKeyBackspace},
        {KEY_ENTER, kKeyEnter}, {'\n', kKeyEnter},
        {'\r', kKeyEnter},      {127, kKeyBackspace},
    };
    for (const Entry& entry : kKeys) {
        if (entry.curses_key == key) return entry.dos_key;
    }
    for (int n = 1; n <= 10; ++n) {
        if (key == KEY_F(n)) return function_key(n);
    }
    if (key >= 0 && key <= 0xFF) return plain_key(static_cast<std::uint8_t>(key));
    return std::nullopt;
}

}  // namespace torvex::readme
