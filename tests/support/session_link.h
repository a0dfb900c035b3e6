// A ByteLink to a protocol session of the simulated board in the same process (sim/serve), with the
// faults of a peer that lies: TDO bits flipped, an answer cut short, an answer that never comes, the
// connection dropped while a message is under way. A getinfo answer can be replaced (another N).
#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "port/byte_link.h"
#include "sim/serve/client_session.h"

namespace torvex::test {

struct PeerFaults {
    // From the N-th answer (0 = the first) on, one bit in each answer byte flipped (an XVC answer's bit 0
    // of every byte, a remote_bitbang answer's digit).
    std::optional<std::size_t> flip_from_answer = {};
    std::optional<std::size_t> short_answer = {};     // the N-th answer loses its last byte, then the link closes
    std::optional<std::size_t> no_answer = {};        // the N-th answer never comes
    std::optional<std::size_t> drop_at_message = {};  // the link closes when the N-th message is sent
    std::optional<std::string> info = {};             // what getinfo: is answered instead
};

class SessionLink final : public ByteLink {
public:
    explicit SessionLink(sim::ClientSession& session, PeerFaults faults = {}) : session_(session), faults_(faults) {}

    std::expected<void, LinkError> send(std::span<const char> bytes) override {
        if (closed_) return std::unexpected(LinkError{LinkError::Kind::closed, 0, "closed"});
        const std::size_t message = messages_++;
        if (faults_.drop_at_message == message) {
            closed_ = true;
            return {};  // sent into a socket the peer closes: the answer never comes
        }
        if (faults_.info && std::string_view(bytes.data(), bytes.size()) == "getinfo:") {
            pending_.push_back(*faults_.info);
            return {};
        }
        std::string replies;
        const sim::SessionFeed fed = session_.feed(bytes, replies);
        if (fed.stop == sim::SessionStop::refused) closed_ = true;
        owed_ += replies.size();
        most_owed_ = std::max(most_owed_, owed_);
        if (!replies.empty()) pending_.push_back(std::move(replies));
        largest_message_ = std::max(largest_message_, bytes.size());
        return {};
    }
    std::expected<std::size_t, LinkError> receive_some(std::span<char> into, int) override {
        while (!pending_.empty() && offset_ == 0 && !shaped_) shape_next();
        if (pending_.empty()) {
            if (closed_) return std::unexpected(LinkError{LinkError::Kind::closed, 0, {}});
            return std::unexpected(LinkError{LinkError::Kind::timeout, 0, {}});
        }
        std::string& front = pending_.front();
        const std::size_t n = std::min(into.size(), front.size() - offset_);
        std::copy_n(front.data() + offset_, n, into.data());
        offset_ += n;
        owed_ -= std::min(owed_, n);
        if (offset_ == front.size()) {
            pending_.erase(pending_.begin());
            offset_ = 0;
            shaped_ = false;
        }
        return n;
    }
    std::string peer() const override { return "test peer"; }
    std::size_t largest_message() const { return largest_message_; }
    // The most answer bytes the session had given and the client not yet received.
    std::size_t most_owed() const { return most_owed_; }

private:
    // Applies the faults to the answer at the front, once.
    void shape_next() {
        const std::size_t answer = answers_++;
        std::string& a = pending_.front();
        shaped_ = true;
        if (faults_.flip_from_answer && answer >= *faults_.flip_from_answer)
            for (char& c : a) c = static_cast<char>(c ^ 1);
        if (faults_.short_answer == answer) {
            a.pop_back();
            closed_ = true;
            pending_.resize(1);
        }
        if (faults_.no_answer == answer) pending_.clear(), shaped_ = false;
        if (!pending_.empty() && pending_.front().empty()) pending_.erase(pending_.begin()), shaped_ = false;
    }

    sim::ClientSession& session_;
    PeerFaults faults_;
    std::vector<std::string> pending_;  // answers not yet received, one per message that had one
    std::size_t offset_ = 0;
    bool shaped_ = false;
    bool closed_ = false;
    std::size_t messages_ = 0, answers_ = 0, largest_message_ = 0, owed_ = 0, most_owed_ = 0;
};

}  // namespace torvex::test
