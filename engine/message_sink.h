// Where the engine's texts go. The engine never prints by itself: every line (result texts, the port
// probe's lines) is handed to the sink its owner gave it.
#pragma once

#include <string_view>

namespace torvex {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // `text` carries its own line breaks ("\r\n") and tabs; nothing is to be added.
    virtual void show_message(std::string_view text) = 0;
};

// Drops every text; the engine's default until its owner sets a sink.
class NullMessageSink final : public MessageSink {
public:
    void show_message(std::string_view) override {}
};

}  // namespace torvex
