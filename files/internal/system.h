// The set of system calls files/ makes its calls through (the real ones unless a test installed others).
#pragma once

#include "files/internal/system_calls.h"

namespace torvex::files::internal {

SystemCalls& system();

// What the stop test set by set_wait_stop() (files/read_file.h) says now; false when none is set.
bool asked_to_stop();

}  // namespace torvex::files::internal
