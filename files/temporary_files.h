// The temporary files that unfinished replacements hold, kept where a signal handler can reach them: a
// program that must end at once (asked twice to stop) removes them first, so that no hidden file is left
// beside an output, and every output keeps its old contents.
#pragma once

namespace torvex::files {

// Removes every temporary file an unfinished replacement holds and ends the program with `status`
// (_exit: no destructor runs, nothing more is written). Safe to call from a signal handler. When a
// hard-linked file is being rewritten in place right then, that rewrite is finished first (it is short and
// cannot be undone half-way): the program then ends as it does, and this call returns.
void end_program_now(int status) noexcept;

namespace internal {

// Creates the temporary file from `pattern` (SystemCalls::make_temporary) with its name entered in the
// list; no signal is taken between the two. `slot` is what forget_temporary() takes (-1: the list was
// full, the file is then removed only by its replacement).
struct RegisteredTemporary {
    int fd;
    int slot;
};
RegisteredTemporary make_registered_temporary(char* pattern, int flags);
// Takes the name out of the list, once the file is renamed into place or removed.
void forget_temporary(int slot) noexcept;

// While one lives, a file is being rewritten in place: end_program_now() waits for it to end.
class InPlaceRewrite {
public:
    InPlaceRewrite() noexcept;
    ~InPlaceRewrite();
    InPlaceRewrite(const InPlaceRewrite&) = delete;
    InPlaceRewrite& operator=(const InPlaceRewrite&) = delete;
};

}  // namespace internal

}  // namespace torvex::files
