// The engine's row reports handed on to a UserInterface's array progress, the work named in words.
#pragma once

#include "engine/progress_sink.h"
#include "shell/commands/user_interface.h"

namespace torvex::shell {

class InterfaceProgress final : public ProgressSink {
public:
    explicit InterfaceProgress(UserInterface& ui) : ui_(ui) {}
    void array_progress(const ArrayProgress& report) override { ui_.array_walk(report); }

private:
    UserInterface& ui_;
};

}  // namespace torvex::shell
