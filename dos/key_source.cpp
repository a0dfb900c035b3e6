// getch()-style reading over a key source.
#include "dos/key_source.h"

namespace torvex::dos {

// An extended key takes two calls: F1 gives 0, then the kept 59 before the source is read again. A
// source that has ended gives -1.
int GetchReader::getch() {
    if (pending_scan_code_) {
        int code = *pending_scan_code_;
        pending_scan_code_.reset();
        return code;
    }
    std::optional<DosKey> key = source_.read_key();
    if (!key) return -1;
    if (key->extended) {
        pending_scan_code_ = key->code;
        return 0;
    }
    return key->code;
}

bool GetchReader::kbhit() {
    return pending_scan_code_.has_value() || source_.key_waiting();
}

}  // namespace torvex::dos
