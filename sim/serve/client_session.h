// What the server runs for each client: a protocol session that takes the client's bytes in the order
// they come and gives the answers to send back.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace torvex::sim {

enum class SessionStop {
    more,     // every byte was taken; the client may send more
    quit,     // the client said it is done
    refused,  // bytes that are no command of the protocol; nothing after them was taken
};

struct SessionFeed {
    std::size_t used = 0;
    SessionStop stop = SessionStop::more;
    std::string refusal;  // for refused: what was wrong, e.g. "0x38 '8', which is no remote_bitbang command"
};

class ClientSession {
public:
    virtual ~ClientSession() = default;
    // Takes `bytes` (a message may arrive in pieces); appends what is to be sent back to `replies`.
    virtual SessionFeed feed(std::span<const char> bytes, std::string& replies) = 0;
    // What the client asked for, e.g. "1446 writes, 689 reads, 1 resets".
    virtual std::string summary() const = 0;
};

}  // namespace torvex::sim
