// The list of temporary files: fixed slots of lock-free state and a name each, so that a signal handler
// reads it without allocating or locking, while replacements enter and take out their names.
#include "files/temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/internal/system.h"

namespace torvex::files {

namespace {

// More replacements than a command has open at once (a log, a trace, a board, a fuse file, a vector file).
constexpr int kSlots = 64;

enum SlotState : int {
    kFree = 0,
    kTaken = 1,  // being filled or emptied, or removed already by the ending program: not to be read
    kHeld = 2,   // `path` names a temporary file that exists
};

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

Slot g_slots[kSlots];
std::atomic<int> g_rewrites{0};        // in-place rewrites under way
std::atomic<int> g_ending_status{-1};  // the status an ending asked for meanwhile, or -1
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads them");

// unlink(2) straight, not through the system-call seam: this runs in a signal handler.
void remove_held_temporaries() noexcept {
    for (Slot& slot : g_slots) {
        int held = kHeld;
        if (slot.state.compare_exchange_strong(held, kTaken)) ::unlink(slot.path);
    }
}

int enter(const char* path) noexcept {
    if (std::strlen(path) >= PATH_MAX) return -1;
    for (int k = 0; k < kSlots; ++k) {
        int free = kFree;
        if (!g_slots[k].state.compare_exchange_strong(free, kTaken)) continue;
        std::strcpy(g_slots[k].path, path);
        g_slots[k].state.store(kHeld);
        return k;
    }
    return -1;
}

}  // namespace

void end_program_now(int status) noexcept {
    // Said before the count is looked at: a rewrite ending meanwhile then sees it and ends the program.
    g_ending_status.store(status);
    if (g_rewrites.load() > 0) return;
    remove_held_temporaries();
    ::_exit(status);
}

namespace internal {

RegisteredTemporary make_registered_temporary(char* pattern, int flags) {
    sigset_t every{};
    sigset_t before{};
    sigfillset(&every);
    pthread_sigmask(SIG_BLOCK, &every, &before);
    const int fd = system().make_temporary(pattern, flags);
    int slot = -1;
    if (fd >= 0) {
        // By its whole name: the program may change its working directory before it ends.
        std::error_code error;
        const std::filesystem::path whole = std::filesystem::absolute(pattern, error);
        slot = enter(error ? pattern : whole.c_str());
    }
    const int saved_errno = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = saved_errno;
    return {fd, slot};
}

void forget_temporary(int slot) noexcept {
    if (slot >= 0 && slot < kSlots) g_slots[slot].state.store(kFree);
}

InPlaceRewrite::InPlaceRewrite() noexcept {
    g_rewrites.fetch_add(1);
}

InPlaceRewrite::~InPlaceRewrite() {
    if (g_rewrites.fetch_sub(1) != 1) return;
    const int status = g_ending_status.load();
    if (status >= 0) end_program_now(status);
}

}  // namespace internal

}  // namespace torvex::files
