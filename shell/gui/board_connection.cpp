// Opening the desktop program's port.
#include "shell/gui/board_connection.h"

namespace torvex::shell::gui {

// Resolves the port choice, opens its backend and words the notice for a simulated board; a
// failure of either step returns its error text. The connection is allocated before the backend
// because the problem callback keeps a raw pointer to it, which stays valid when the unique_ptr is
// handed to the caller.
std::expected<std::unique_ptr<BoardConnection>, std::string> BoardConnection::open(
    const std::optional<std::string>& option, const char* environment, const std::filesystem::path& executable) {
    auto choice = resolve_port_choice(option, environment, demo_board_candidates(executable));
    if (!choice) return std::unexpected(choice.error());
    std::unique_ptr<BoardConnection> connection(new BoardConnection());
    // The ppdev backend reports access problems when a port is first used, long after this returns.
    BoardConnection* owner = connection.get();
    auto backend = open_port(*choice, [owner](const std::string& problem) {
        // Looked up at each report, so the handler can be set after open() returns.
        if (owner->diagnostics) owner->diagnostics(problem);
    });
    if (!backend) return std::unexpected(backend.error());
    connection->backend_ = std::move(*backend);
    if (connection->backend_->simulated())
        connection->notice_ = "simulated board (" + choice->argument +
                              (choice->save_back ? "" : ", the built-in demo board, not saved") + ")";
    return connection;
}

std::optional<std::string> BoardConnection::save_back() {
    if (auto saved = backend_->finish(); !saved) return saved.error();
    return std::nullopt;
}

}  // namespace torvex::shell::gui
