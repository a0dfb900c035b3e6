// The cables on the network: a TCP connection to an XVC 1.0 or remote_bitbang server, the protocol's
// cable on it, the real clock.
#include "connect/internal/network_backend.h"

#include "connect/internal/cable_backend.h"
#include "port/rbb_cable.h"
#include "port/tcp_link.h"
#include "port/xvc_cable.h"

namespace torvex::connect {

namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr int kTurnedAwayAttempts = 30;
constexpr std::uint32_t kTurnedAwayPauseMs = 100;

// A server that serves one client at a time closes a second connection at once; the client that was
// served before may still be finishing there. Tried again for a while.
std::expected<std::unique_ptr<Backend>, std::string> open_xvc(const PortChoice& choice) {
    auto clock = std::make_unique<SteadyClock>();
    for (int attempt = 1;; ++attempt) {
        auto link = TcpLink::connect(choice.argument, choice.tcp_port, kConnectTimeoutMs);
        if (!link) return std::unexpected(link.error());
        const std::string peer = (*link)->peer();
        auto cable = XvcCable::open(std::move(*link), *clock);
        if (cable) {
            const std::string description =
                "XVC server " + peer + " (shifts of up to " + std::to_string((*cable)->shift_bits()) + " bits)";
            return std::make_unique<CableBackend>(std::move(clock), std::move(*cable), description);
        }
        if (!cable.error().turned_away || attempt == kTurnedAwayAttempts) return std::unexpected(cable.error().text);
        clock->wait_ms(kTurnedAwayPauseMs);
    }
}

// remote_bitbang has no greeting: one 'R' answered shows the server takes this client.
std::expected<std::unique_ptr<Backend>, std::string> open_rbb(const PortChoice& choice) {
    auto clock = std::make_unique<SteadyClock>();
    for (int attempt = 1;; ++attempt) {
        auto link = TcpLink::connect(choice.argument, choice.tcp_port, kConnectTimeoutMs);
        if (!link) return std::unexpected(link.error());
        const std::string peer = (*link)->peer();
        char answer = 0;
        auto sent = (*link)->send(std::string_view("R"));
        auto got = sent ? (*link)->receive(std::span<char>(&answer, 1), kConnectTimeoutMs)
                        : std::expected<void, LinkError>(std::unexpected(sent.error()));
        if (got && (answer == '0' || answer == '1')) {
            auto cable = std::make_unique<RbbCable>(std::move(*link), *clock);
            return std::make_unique<CableBackend>(std::move(clock), std::move(cable), "remote_bitbang server " + peer);
        }
        if (got)
            return std::unexpected("the remote_bitbang server at " + peer + " answered a read with byte " +
                                   std::to_string(static_cast<unsigned char>(answer)) + ", not '0' or '1'");
        if (got.error().kind != LinkError::Kind::closed || attempt == kTurnedAwayAttempts)
            return std::unexpected("the remote_bitbang server at " + peer +
                                   (got.error().kind == LinkError::Kind::closed ? " closed the connection at once"
                                                                                : " did not answer a read"));
        clock->wait_ms(kTurnedAwayPauseMs);
    }
}

}  // namespace

std::expected<std::unique_ptr<Backend>, std::string> open_network_backend(const PortChoice& choice) {
    return choice.kind == PortKind::xvc ? open_xvc(choice) : open_rbb(choice);
}

}  // namespace torvex::connect
