// A gang's port over connect/.
#include "shell/gui/gang_ports.h"

namespace torvex::shell::gui {

namespace {

class ConnectedPort final : public production::GangPort {
public:
    explicit ConnectedPort(std::unique_ptr<connect::Connection> connection) : connection_(std::move(connection)) {}
    Engine& engine() override { return connection_->engine(); }
    std::uint32_t board_ms() override { return connection_->clock().now_ms(); }
    std::vector<std::string> finish() override { return connection_->finish(); }

private:
    std::unique_ptr<connect::Connection> connection_;
};

}  // namespace

production::GangPortOpener connected_ports(connect::ConnectOptions base) {
    base.wait_for_board = false;  // the window would wait for a board it may hold itself
    base.trace_file.reset();
    base.diagnostics = {};  // the window's own says into its widgets: never from a worker's thread
    return [base](const std::string& port) -> std::expected<std::unique_ptr<production::GangPort>, std::string> {
        connect::ConnectOptions options = base;
        options.port = port;
        auto connection = connect::Connection::open(options);
        if (!connection) return std::unexpected(connection.error().text);
        return std::make_unique<ConnectedPort>(std::move(*connection));
    };
}

}  // namespace torvex::shell::gui
