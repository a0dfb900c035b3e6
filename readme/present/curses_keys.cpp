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

DosKey dos_key_after_escape(int next) {
    // Scan codes of the letter keys, a to z, and of the digit row, 1 to 9 then 0, with Alt held.
    static constexpr std::uint8_t kAltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (next >= 'a' && next <= 'z') return extended_key(kAltLetters[next - 'a']);
    if (next >= 'A' && next <= 'Z') return extended_key(kAltLetters[next - 'A']);
    if (next >= '1' && next <= '9') return extended_key(static_cast<std::uint8_t>(120 + next - '1'));
    if (next == '0') return extended_key(129);
    return extended_key(0);
}

bool starts_escape_sequence(int next) {
    return next == '[' || next == 'O';
}

bool ends_escape_sequence(int byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace torvex::readme
