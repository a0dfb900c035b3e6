// The engine's messages on a console: carriage returns dropped, the ">:" marker of a text removed.
#pragma once

#include <iosfwd>
#include <string_view>

#include "engine/message_sink.h"

namespace torvex::cli {

class ConsoleMessages final : public MessageSink {
public:
    explicit ConsoleMessages(std::ostream& out) : out_(out) {}
    void show_message(std::string_view text) override;

private:
    std::ostream& out_;
};

}  // namespace torvex::cli
