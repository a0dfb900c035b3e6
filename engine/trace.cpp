// Trace lines, indented five spaces per routine level.
#include "engine/trace.h"

#include <ostream>

namespace torvex {

// Writes indented trace lines, or nothing without a stream. enter prints before deepening the
// indent and leave reduces it before printing, so a pair lines up.
void Trace::line(std::string_view text) {
    if (!out_) return;
    for (int i = 0; i < depth_ * kIndentPerLevel; ++i) out_->put(' ');
    out_->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Trace::enter(std::string_view routine) {
    if (!out_) return;
    line("entering function ");
    out_->write(routine.data(), static_cast<std::streamsize>(routine.size()));
    out_->put('\n');
    ++depth_;
}

void Trace::leave(std::string_view routine) {
    if (!out_) return;
    // set_stream resets the depth even inside an open Scope, whose leave then arrives at 0.
    if (depth_ > 0) --depth_;
    line("leaving  function ");
    out_->write(routine.data(), static_cast<std::streamsize>(routine.size()));
    out_->put('\n');
}

}  // namespace torvex
