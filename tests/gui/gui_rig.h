// A main window on a simulated board for the GUI tests, and a script of answers for the modal boxes and
// dialogs it opens (an unscripted one is dismissed with Escape, as a person closing it would).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "shell/commands/chain_commands.h"
#include "shell/gui/main_frame.h"
#include "sim/simulated_board.h"
#include "tests/gui/fuse_files.h"
#include "tests/shell/chain_rig.h"

namespace torvex::shell::gui::test {

using shell::test::board_text;
using shell::test::every_device;
using torvex::test::TempDir;

// Answers modal widgets as they open: the next scripted step, else Escape. Records each box's title
// and text.
class ModalScript {
public:
    ModalScript() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    // A step gets the modal widget; it must close it.
    void then(std::function<void(QWidget*)> step) { steps_.push_back(std::move(step)); }
    void press(QMessageBox::StandardButton button) {
        then([button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr) << "expected a message box";
            box->button(button)->click();
        });
    }
    void choose_file(const std::string& path) {
        then([path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << "expected a file dialog";
            // Typed into the name field, as a person would; the dialog's directory model may still be
            // loading, which would undo a selectFile().
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(path));
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    struct Shown {
        std::string title;
        std::string text;
    };
    std::vector<Shown> shown;
    bool idle() const { return steps_.empty(); }

private:
    // Each modal widget is answered once; the answer runs from the event loop, so a box it opens in turn
    // is answered by a later poll.
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        for (const QPointer<QWidget>& h : handled_)
            if (h == modal) return;
        handled_.emplace_back(modal);
        std::string text;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) text = box->text().toStdString();
        shown.push_back({modal->windowTitle().toStdString(), text});
        std::function<void(QWidget*)> step = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
        if (!steps_.empty()) {
            step = std::move(steps_.front());
            steps_.pop_front();
        }
        QPointer<QWidget> target(modal);
        // A little later than at once: a dialog that shows itself can still be on its way into its own
        // event loop, and one closed before that loop runs would never return.
        QTimer::singleShot(kAnswerDelayMs, modal, [step, target] {
            if (target) step(target);
        });
    }

    static constexpr int kAnswerDelayMs = 20;
    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> steps_;
    std::vector<QPointer<QWidget>> handled_;
};

// The window's options with large-font mode on, off or (nullopt) chosen by the system font.
inline MainFrameOptions font_mode(std::optional<bool> large) {
    MainFrameOptions options;
    options.large_fonts = large;
    return options;
}

// `options` with the remembered window state kept in `dir` (never the user's settings), unless they
// name a file themselves.
inline MainFrameOptions settings_in(MainFrameOptions options, const TempDir& dir) {
    if (options.settings_file.empty()) options.settings_file = (dir.path() / "torvex.ini").string();
    return options;
}

struct GuiRig {
    // The window in normal mode unless `options` say otherwise, whatever the machine's system font.
    explicit GuiRig(const std::string& board_file_text, MainFrameOptions options = font_mode(false))
        : board(shell::test::ChainRig::make_board(board_file_text)),
          engine(*board, *board),
          frame(devices, engine, settings_in(std::move(options), dir)) {
        frame.session().log_path = dir.path() / "downld.log";
        frame.show();
        frame.activateWindow();
        QApplication::setActiveWindow(&frame);
    }
    ShellSession& session() { return frame.session(); }

    TempDir dir;
    DeviceList devices = every_device();
    std::unique_ptr<sim::SimulatedBoard> board;
    Engine engine;
    CMainFrame frame;
    ModalScript modals;
};

// Scan Board, then each of the `rows` rows given a fuse file f1.jed, f2.jed, ... of `model` (seed = row), as a
// person fills the grid; false when the scan failed.
inline bool scan_and_fill_rows(GuiRig& rig, int rows, std::string_view model) {
    if (!scan_board(rig.session())) return false;
    for (int k = 1; k <= rows; ++k)
        rig.session().setup().edit_file(k, ues_fuse_file(rig.dir.path().string(), "f" + std::to_string(k) + ".jed",
                                                         model, static_cast<std::uint64_t>(k)));
    rig.frame.refresh_actions();
    return true;
}

}  // namespace torvex::shell::gui::test
