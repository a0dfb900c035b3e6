// One desktop program per user: a lock file in the user's runtime directory decides who is first; a
// later start asks the first one, through a local socket beside the lock, to bring its window up, and
// ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace torvex::shell::gui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `directory`: where the lock and the socket live (empty: the runtime directory).
    explicit SingleInstance(QString directory = {});
    ~SingleInstance() override;

    // True when this process holds the lock and now listens for later starts; false when another
    // instance holds it (it has been asked to come to the top).
    bool acquire();
    // Called when a later start asks for the window.
    std::function<void()> on_activation_request;

    // The per-user runtime directory: $XDG_RUNTIME_DIR, else a private folder in the temporary directory.
    static QString runtime_directory();

private:
    void notify_running_instance();
    QString directory_;
    int lock_fd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace torvex::shell::gui
