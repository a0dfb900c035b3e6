// The remembered window state, read and written through QSettings.
#include "shell/gui/window_settings.h"

namespace torvex::shell::gui {

namespace {

// Stores the window layout and the list of recent setups under fixed QSettings keys. Each setter
// calls sync() at once, so a change does not wait for the object's destruction to be written.
// Changes to the recent list start from the cleaned list that recent_setups() returns, and then
// store the whole list again.
constexpr const char* kGeometryKey = "main_window/geometry";
constexpr const char* kSplitterKey = "main_window/splitter";
constexpr const char* kRecentKey = "recent_setups";

}  // namespace

WindowSettings::WindowSettings(const std::string& file)
    : settings_(file.empty() ? std::make_unique<QSettings>("torvex", "torvex")
                             : std::make_unique<QSettings>(QString::fromStdString(file), QSettings::IniFormat)) {}

QByteArray WindowSettings::geometry() const {
    return settings_->value(kGeometryKey).toByteArray();
}

void WindowSettings::set_geometry(const QByteArray& geometry) {
    settings_->setValue(kGeometryKey, geometry);
    settings_->sync();
}

QByteArray WindowSettings::splitter() const {
    return settings_->value(kSplitterKey).toByteArray();
}

void WindowSettings::set_splitter(const QByteArray& state) {
    settings_->setValue(kSplitterKey, state);
    settings_->sync();
}

QStringList WindowSettings::recent_setups() const {
    QStringList list = settings_->value(kRecentKey).toStringList();
    // The stored list may hold repeats or be too long, so it is cleaned on each read; the first,
    // newest occurrence stays.
    list.removeDuplicates();
    while (list.size() > kRecentSetups) list.removeLast();
    return list;
}

void WindowSettings::add_recent_setup(const QString& path) {
    QStringList list = recent_setups();
    // Removing the path first moves a known setup to the front: A B C D E plus C gives C A B D E,
    // while a new F gives F A B C D.
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kRecentSetups) list.removeLast();
    settings_->setValue(kRecentKey, list);
    settings_->sync();
}

void WindowSettings::remove_recent_setup(const QString& path) {
    QStringList list = recent_setups();
    list.removeAll(path);
    settings_->setValue(kRecentKey, list);
    settings_->sync();
}

}  // namespace torvex::shell::gui
