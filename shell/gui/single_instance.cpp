// The per-user lock and the activation socket.
#include "shell/gui/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace torvex::shell::gui {

namespace {

// Takes an exclusive lock on a file and, on success, listens on a socket in the same directory.
// When the lock can't be taken, acquire connects to that socket instead and returns false. On the
// listening side the connection itself is the request: its bytes are not read, and each peer leads
// to one on_activation_request call. The lock is held through lock_fd_ until the destructor.
constexpr int kConnectWaitMs = 1000;

QString lock_path(const QString& dir) {
    return dir + "/torvex.lock";
}
QString socket_path(const QString& dir) {
    return dir + "/torvex.socket";
}

}  // namespace

QString SingleInstance::runtime_directory() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists()) return QString::fromLocal8Bit(runtime);
    // A folder of the user's own, 0700, so no one else can hold or fake the lock.
    const QString dir = QDir::tempPath() + "/torvex-" + QString::number(getuid());
    ::mkdir(dir.toLocal8Bit().constData(), 0700);
    return dir;
}

SingleInstance::SingleInstance(QString directory)
    : directory_(directory.isEmpty() ? runtime_directory() : std::move(directory)) {}

SingleInstance::~SingleInstance() {
    // The server closes while the lock is still held; otherwise a new holder could create its
    // socket and have this close remove it.
    if (server_) server_->close();
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool SingleInstance::acquire() {
    const QByteArray path = lock_path(directory_).toLocal8Bit();
    // O_CLOEXEC keeps the descriptor out of executed child programs, where it would hold the lock
    // after this process ends.
    lock_fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_fd_ >= 0 && ::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
        // The lock is ours: a socket left by a program that crashed can go.
        QLocalServer::removeServer(socket_path(directory_));
        server_ = std::make_unique<QLocalServer>();
        // The access option takes effect only if it is set before listen.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* peer = server_->nextPendingConnection()) {
                peer->disconnectFromServer();
                peer->deleteLater();
                if (on_activation_request) on_activation_request();
            }
        });
        server_->listen(socket_path(directory_));
        return true;
    }
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
    notify_running_instance();
    return false;
}

void SingleInstance::notify_running_instance() {
    QLocalSocket socket;
    socket.connectToServer(socket_path(directory_));
    if (socket.waitForConnected(kConnectWaitMs)) {
        socket.write("raise\n");
        // The blocking waits do the work of an event loop, each for at most 1000 ms.
        socket.waitForBytesWritten(kConnectWaitMs);
        socket.disconnectFromServer();
    }
}

}  // namespace torvex::shell::gui
