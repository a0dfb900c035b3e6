// The main window as a window: the grid and the messages filling the client area at any size, the rows
// shown following the height, the geometry and split remembered between runs, the place on the screen,
// and the File menu's recent setups.
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "shell/commands/chain_commands.h"
#include "shell/gui/child_frame.h"
#include "shell/gui/config_window.h"
#include "shell/gui/messages_window.h"
#include "shell/gui/qt_boxes.h"
#include "shell/gui/row_slot.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

struct WindowSize {
    const char* name;
    QSize size;
    friend void PrintTo(const WindowSize& w, std::ostream* out) {
        *out << w.name << " " << w.size.width() << "x" << w.size.height();
    }
};

class FilledLayout : public ::testing::TestWithParam<WindowSize> {};

// At each size the splitter is the whole client area between toolbar and status bar, the grid pane and
// the messages pane share it with nothing left over, the grid has a slot for every whole row that fits,
// its columns reach the right edge, and page down moves by the visible rows less one.
TEST_P(FilledLayout, GridAndMessagesCoverTheClientArea) {
    GuiRig rig(board_text({"4210"}));
    rig.session().setup().build(60);
    rig.session().open_grid("New Configuration Setup");
    rig.frame.resize(GetParam().size);
    QApplication::processEvents();
    ASSERT_EQ(rig.frame.size(), GetParam().size);

    QSplitter* splitter = rig.frame.splitter();
    EXPECT_EQ(rig.frame.centralWidget(), splitter);
    const QRect area = splitter->geometry();
    EXPECT_EQ(area.left(), 0);
    EXPECT_EQ(area.width(), rig.frame.width());
    EXPECT_EQ(area.top(), rig.frame.findChild<QToolBar*>("toolbar")->geometry().bottom() + 1);
    EXPECT_EQ(area.bottom() + 1, rig.frame.statusBar()->geometry().top());

    const QRect grid_pane = rig.frame.grid_frame()->geometry();
    const QRect messages_pane = rig.frame.messages_frame()->geometry();
    EXPECT_EQ(grid_pane.top(), 0);
    EXPECT_EQ(grid_pane.width(), area.width());
    EXPECT_EQ(messages_pane.width(), area.width());
    EXPECT_EQ(messages_pane.top() - grid_pane.bottom() - 1, splitter->handleWidth()) << "only the handle between";
    EXPECT_EQ(messages_pane.bottom(), area.height() - 1);
    EXPECT_GT(messages_pane.height(), 60) << "the messages keep a useful height";
    EXPECT_EQ(rig.frame.messages()->geometry().bottom(), messages_pane.height() - 1);

    configW& grid = *rig.frame.grid();
    EXPECT_EQ(grid.geometry().bottom(), grid_pane.height() - 1) << "the grid fills its pane";
    EXPECT_EQ(grid.width(), grid_pane.width());
    const int visible = (grid.height() - configW::kHeadingsHeight - 2) / grid.row_height();
    EXPECT_EQ(grid.visible_row_count(), visible);
    EXPECT_GE(visible, 3) << GetParam().name;
    ASSERT_EQ(static_cast<int>(grid.row_slots().size()), visible);
    const RowSlot* last = grid.row_slots().back();
    EXPECT_LE(last->geometry().bottom(), grid.height() - configW::kHeadingsHeight - 1) << "whole rows only";
    const QRect status = last->status_label()->geometry();
    EXPECT_GE(status.right(), last->width() - 15) << "the columns stretch to the grid's width";
    EXPECT_LE(status.right(), last->width());

    grid.scroll_bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(grid.first_row_offset(), visible - 1);
    EXPECT_EQ(grid.row_slots().front()->index_label()->text().toInt(), visible) << "the last row seen stays in view";
    grid.scroll_bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(grid.row_slots().back()->index_label()->text(), "60");
}

INSTANTIATE_TEST_SUITE_P(Sizes, FilledLayout,
                         ::testing::Values(WindowSize{"vga", {640, 480}}, WindowSize{"sxga", {1280, 1024}},
                                           WindowSize{"full_hd", {1920, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a grid the messages take the whole client area.
TEST(WindowLayout, WithoutAGridTheMessagesFillTheWindow) {
    GuiRig rig(board_text({"4210"}));
    QApplication::processEvents();
    EXPECT_EQ(rig.frame.grid_frame(), nullptr);
    EXPECT_EQ(rig.frame.messages_frame()->geometry(), rig.frame.splitter()->rect());
}

// Where the window first stands: inside the screen's free area, caption included, wide enough for its
// title (the simulated board's notice too) where the screen allows.
TEST(WindowLayout, TheFirstPlaceIsOnTheScreen) {
    MainFrameOptions options = font_mode(false);
    options.simulated_notice = "using a simulated board (demo.board), not real hardware";
    GuiRig rig(board_text({"4210"}), options);
    const QRect room = rig.frame.screen()->availableGeometry();
    const QRect frame = rig.frame.frameGeometry();
    EXPECT_TRUE(room.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                                      << " on " << room.width() << "x" << room.height();
    EXPECT_GE(rig.frame.width(), std::min(caption_width(rig.frame.windowTitle()), room.width() - 12));
}

// A second run finds the window where the first left it: its size, its place and the split between grid
// and messages; the settings are in the file the window was given.
TEST(WindowLayout, GeometryAndSplitAreRememberedBetweenRuns) {
    TempDir dir;
    MainFrameOptions options = font_mode(false);
    options.settings_file = (dir.path() / "kept.ini").string();
    QList<int> split;
    {
        GuiRig first(board_text({"4210"}), options);
        first.session().setup().build(20);
        first.session().open_grid("New Configuration Setup");
        first.frame.setGeometry(40, 50, 900, 700);
        QApplication::processEvents();
        first.frame.splitter()->setSizes({200, first.frame.splitter()->height() - 200});
        QApplication::processEvents();
        split = first.frame.splitter()->sizes();
        first.frame.close();  // the split is kept as the window closes, not only as the handle is dragged
        QApplication::processEvents();
        ASSERT_FALSE(first.frame.isVisible());
    }
    EXPECT_TRUE(std::filesystem::exists(options.settings_file));
    GuiRig second(board_text({"4210"}), options);
    EXPECT_EQ(second.frame.geometry(), QRect(40, 50, 900, 700));
    second.session().setup().build(20);
    second.session().open_grid("New Configuration Setup");
    QApplication::processEvents();
    EXPECT_EQ(second.frame.splitter()->sizes(), split);
    EXPECT_EQ(static_cast<int>(second.frame.grid()->row_slots().size()), second.frame.grid()->visible_row_count());
}

// Setups opened (and saved under a name) are listed newest first in File > Recent Setups, in the next run
// too; choosing one opens it; one that has gone is reported and leaves the list.
TEST(RecentSetups, OpenedSetupsAreListedAndReopen) {
    TempDir dir;
    MainFrameOptions options = font_mode(false);
    options.settings_file = (dir.path() / "recent.ini").string();
    const std::string a = dir.write("a.dld", "4210 PV a.jed\r\n");
    const std::string b = dir.write("b.dld", "4210 V b.jed\r\n5110 C\r\n");
    {
        GuiRig first(board_text({"4210"}), options);
        EXPECT_FALSE(first.frame.recent_menu()->isEnabled() && !first.frame.recent_menu()->actions().isEmpty());
        for (const std::string& path : {a, b, a}) {
            first.modals.choose_file(path);
            first.frame.run_command(57601);
        }
    }
    GuiRig rig(board_text({"4210"}), options);
    QMenu* file_menu = qobject_cast<QMenu*>(rig.frame.recent_menu()->parent());
    ASSERT_NE(file_menu, nullptr);
    Q_EMIT file_menu->aboutToShow();
    const QList<QAction*> entries = rig.frame.recent_menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text().toStdString(), "&1 " + a);
    EXPECT_EQ(entries[1]->text().toStdString(), "&2 " + b);
    EXPECT_TRUE(rig.frame.recent_menu()->isEnabled());
    entries[1]->trigger();
    ASSERT_NE(rig.frame.grid(), nullptr);
    EXPECT_EQ(rig.session().setup().file_name, b);
    EXPECT_EQ(rig.session().setup().row_count(), 2);

    std::filesystem::remove(a);
    Q_EMIT file_menu->aboutToShow();
    rig.frame.recent_menu()->actions()[1]->trigger();  // a.dld, now second
    ASSERT_FALSE(rig.modals.shown.empty());
    EXPECT_EQ(rig.modals.shown.back().title, "File Open Error");
    EXPECT_EQ(rig.session().setup().file_name, b) << "the open setup stays";
    Q_EMIT file_menu->aboutToShow();
    ASSERT_EQ(rig.frame.recent_menu()->actions().size(), 1);
    EXPECT_EQ(rig.frame.recent_menu()->actions()[0]->text().toStdString(), "&1 " + b);
}

}  // namespace
}  // namespace torvex::shell::gui::test
