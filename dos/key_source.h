// Where a DOS-style program's keys come from: a terminal presenter or a key script.
#pragma once

#include <optional>

#include "dos/key_codes.h"

namespace torvex::dos {

class KeySource {
public:
    virtual ~KeySource() = default;
    // Waits for the next key; nullopt once the source has ended (a script ran out, the terminal closed).
    virtual std::optional<DosKey> read_key() = 0;
    // True when read_key() would return without waiting: a key is waiting or the source has ended.
    virtual bool key_waiting() = 0;
};

// Reads a KeySource byte by byte as getch() does: a plain key gives its code, an extended key gives 0
// and then its scan code. -1 once the source has ended.
class GetchReader {
public:
    explicit GetchReader(KeySource& source) : source_(source) {}
    int getch();
    bool kbhit();

private:
    KeySource& source_;
    std::optional<std::uint8_t> pending_scan_code_;
};

}  // namespace torvex::dos
