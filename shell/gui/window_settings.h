// WindowSettings: what the desktop program remembers between runs: the main window's geometry, the
// splitter between the grid and the messages, and the setups opened last. Kept with QSettings, in the
// user's settings unless a file is named (the tests name one of their own).
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QStringList>
#include <memory>
#include <string>

namespace torvex::shell::gui {

class WindowSettings {
public:
    static constexpr int kRecentSetups = 5;

    // `file`: an INI file to keep them in; empty: the user's settings of the program.
    explicit WindowSettings(const std::string& file);

    QByteArray geometry() const;
    void set_geometry(const QByteArray& geometry);
    QByteArray splitter() const;
    void set_splitter(const QByteArray& state);

    // Newest first, at most kRecentSetups, each path once.
    QStringList recent_setups() const;
    void add_recent_setup(const QString& path);
    void remove_recent_setup(const QString& path);

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace torvex::shell::gui
