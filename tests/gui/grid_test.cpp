// The configuration grid: slots, scrolling by the grid's rule (through the scroll bar as a person uses
// it), edits after scrolling, and the statuses and file names the commands write.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QUrl>
#include <QWheelEvent>

#include "shell/commands/chain_commands.h"
#include "shell/gui/config_window.h"
#include "shell/gui/messages_window.h"
#include "shell/gui/row_slot.h"
#include "tests/gui/gui_rig.h"

namespace torvex::shell::gui::test {
namespace {

struct Grid {
    // The grid's row pane sized for `visible` whole rows by the splitter, as a person would drag it.
    explicit Grid(int rows, MainFrameOptions options = font_mode(false), int visible = 5)
        : rig(board_text({"4210"}), std::move(options)) {
        rig.session().setup().build(rows);
        rig.session().open_grid("New Configuration Setup");
        QApplication::processEvents();
        show_rows(visible);
    }
    configW& grid() { return *rig.frame.grid(); }
    // Drags the splitter until the pane holds `visible` whole rows and a few pixels more.
    void show_rows(int visible) { show_pane(visible * grid().row_height() + 7); }
    // Drags the splitter until the row pane is `pixels` high inside its border.
    void show_pane(int pixels) {
        const int wanted = configW::kHeadingsHeight + 2 + pixels;
        QSplitter* splitter = rig.frame.splitter();
        QList<int> sizes = splitter->sizes();
        const int delta = wanted - grid().height();
        sizes[0] += delta;
        sizes[1] -= delta;
        splitter->setSizes(sizes);
        QApplication::processEvents();
    }
    std::vector<std::string> shown_indexes() {
        std::vector<std::string> out;
        for (RowSlot* s : grid().row_slots()) out.push_back(s->index_label()->text().toStdString());
        return out;
    }
    int first_shown() { return std::stoi(shown_indexes().front()); }
    void bar(QAbstractSlider::SliderAction action) { grid().scroll_bar()->triggerAction(action); }
    GuiRig rig;
};

TEST(Grid, RowsThatFitHaveNoScrollBarAndOneSlotEach) {
    for (int rows : {1, 4, 5}) {
        Grid g(rows);
        EXPECT_EQ(static_cast<int>(g.grid().row_slots().size()), rows);
        EXPECT_FALSE(g.grid().scroll_bar()->isVisible());
    }
}

TEST(Grid, FiveVisibleRowsGiveFiveSlotsAndTheRangeToTheLastRow) {
    Grid g(10);
    EXPECT_EQ(g.grid().visible_row_count(), 5);
    EXPECT_EQ(g.grid().scroll_bar()->maximum(), 5);
    EXPECT_EQ(g.grid().scroll_bar()->pageStep(), 4);
    EXPECT_TRUE(g.grid().scroll_bar()->isVisible());
    EXPECT_EQ(g.shown_indexes(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    const RowSlot* last = g.grid().row_slots().back();
    EXPECT_LE(last->geometry().bottom(), last->parentWidget()->height() - 1) << "the last slot is whole";
}

// Line down one row at a time until rows 6 to 10 are shown; bottom and the thumb go there too, and no
// event goes past it.
TEST(Grid, TenRowsLineDownStopsWhenTheLastRowIsShown) {
    Grid g(10);
    for (int t = 1; t <= 5; ++t) {
        g.bar(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(g.first_shown(), t + 1);
    }
    g.bar(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g.first_shown(), 6) << "a sixth line down asks for 6";
    EXPECT_EQ(g.shown_indexes().back(), "10");
    g.bar(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(g.first_shown(), 1);
    g.bar(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(g.first_shown(), 6);
    g.bar(QAbstractSlider::SliderToMinimum);
    g.grid().scroll(ScrollEvent::thumb_released, 9);
    EXPECT_EQ(g.first_shown(), 6) << "held at the range's end";
    g.grid().scroll(ScrollEvent::thumb_released, 3);
    EXPECT_EQ(g.first_shown(), 4);
    EXPECT_EQ(g.grid().scroll_bar()->value(), 3);
}

// A page is the visible rows less one: the row at the page's edge stays in view.
TEST(Grid, TwentyRowsPageDownGoesByFourToTheEnd) {
    Grid g(20);
    EXPECT_EQ(g.grid().scroll_bar()->maximum(), 15);
    for (int expected : {4, 8, 12, 15, 15}) {
        g.bar(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(g.grid().first_row_offset(), expected);
    }
    EXPECT_EQ(g.shown_indexes(), (std::vector<std::string>{"16", "17", "18", "19", "20"}));
    g.bar(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(g.grid().first_row_offset(), 11);
}

// The wheel scrolls by rows (three a notch, as the desktop sets it), within the same limits; over a
// list box it scrolls the grid instead of changing the row's device.
TEST(Grid, TheWheelScrollsByRowsWithinTheLimits) {
    Grid g(20);
    QApplication::setWheelScrollLines(3);
    auto wheel = [&](QWidget* target, int angle) {
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(&g.grid(), -120);
    EXPECT_EQ(g.grid().first_row_offset(), 3);
    QComboBox* device = g.grid().row_slots()[0]->device_list();
    const int choice = device->currentIndex();
    wheel(device, -240);
    EXPECT_EQ(g.grid().first_row_offset(), 9);
    EXPECT_EQ(g.grid().row_slots()[0]->device_list()->currentIndex(), g.rig.session().setup().row_at(10)->device);
    EXPECT_EQ(g.rig.session().setup().row_at(1)->device, choice) << "the wheel is no edit";
    EXPECT_FALSE(g.rig.session().setup().modified);
    wheel(&g.grid(), -60);
    EXPECT_EQ(g.grid().first_row_offset(), 9) << "half a notch is not yet a row";
    wheel(&g.grid(), -60);
    EXPECT_EQ(g.grid().first_row_offset(), 12);
    wheel(&g.grid(), -120 * 5);
    EXPECT_EQ(g.grid().first_row_offset(), 15) << "held at the range's end";
    EXPECT_EQ(g.grid().scroll_bar()->value(), 15);
    wheel(&g.grid(), 120 * 10);
    EXPECT_EQ(g.grid().first_row_offset(), 0);
}

// Page Down and Page Up from a row's controls page the grid as the scroll bar does; a list box does not
// take them as a new choice.
TEST(Grid, PageKeysPageTheGridFromAnyControl) {
    Grid g(20);
    QComboBox* device = g.grid().row_slots()[0]->device_list();
    device->setFocus();
    QTest::keyClick(device, Qt::Key_PageDown);
    EXPECT_EQ(g.grid().first_row_offset(), 4);
    QTest::keyClick(g.grid().row_slots()[2]->file_field(), Qt::Key_PageDown);
    EXPECT_EQ(g.grid().first_row_offset(), 8);
    QTest::keyClick(g.grid().row_slots()[4]->operation_list(), Qt::Key_PageUp);
    EXPECT_EQ(g.grid().first_row_offset(), 4);
    EXPECT_FALSE(g.rig.session().setup().modified) << "no list box changed its choice";
}

// A taller grid gets more slots, a shorter one fewer; the first row shown stays while it can, and the
// range follows.
TEST(Grid, ResizingTheGridChangesItsSlotsAndKeepsTheRange) {
    Grid g(20);
    g.bar(QAbstractSlider::SliderToMaximum);
    ASSERT_EQ(g.grid().first_row_offset(), 15);
    g.show_rows(8);
    EXPECT_EQ(g.grid().row_slots().size(), 8u);
    EXPECT_EQ(g.grid().scroll_bar()->maximum(), 12);
    EXPECT_EQ(g.grid().first_row_offset(), 12) << "pulled back into the new range";
    EXPECT_EQ(g.shown_indexes().back(), "20");
    g.show_rows(3);
    EXPECT_EQ(g.grid().row_slots().size(), 3u);
    EXPECT_EQ(g.grid().first_row_offset(), 12);
    EXPECT_EQ(g.grid().scroll_bar()->pageStep(), 2);
    Grid few(10, font_mode(false), 5);
    few.bar(QAbstractSlider::SliderToMaximum);
    few.show_rows(12);
    EXPECT_EQ(few.grid().row_slots().size(), 10u) << "no more slots than rows";
    EXPECT_FALSE(few.grid().scroll_bar()->isVisible());
    EXPECT_EQ(few.grid().first_row_offset(), 0);
}

TEST(Grid, ChoosingADeviceAfterScrollingEditsTheRowShown) {
    Grid g(10);
    g.bar(QAbstractSlider::SliderSingleStepAdd);
    g.bar(QAbstractSlider::SliderSingleStepAdd);
    // Scrolling rewrites the lists and fields in the slots. Those changes come from the program
    // and must not mark the setup as modified or enable Save.
    EXPECT_FALSE(g.rig.session().setup().modified) << "scrolling is not an edit";
    EXPECT_FALSE(g.rig.frame.action(57603)->isEnabled());
    RowSlot* first = g.grid().row_slots()[0];
    ASSERT_EQ(first->index_label()->text(), "3");
    // The first slot shows row 3 after two steps, so the choice must land in row 3 and leave row 1
    // at device 0.
    first->device_list()->setCurrentIndex(4);
    EXPECT_EQ(g.rig.session().setup().row_at(3)->device, 4);
    EXPECT_EQ(g.rig.session().setup().row_at(1)->device, 0);
    EXPECT_TRUE(g.rig.frame.action(57603)->isEnabled());
    g.bar(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(g.grid().row_slots()[2]->device_list()->currentIndex(), 4) << "row 3 in its third slot";
    EXPECT_EQ(g.grid().row_slots()[0]->device_list()->currentIndex(), 0);
}

TEST(Grid, TypedFileNameIsTheRowsAndANoDeviceRowShowsNoChoice) {
    Grid g(3);
    // The setup is changed behind the window's back, so row_changed has to be called for the slot
    // to show it. Device -1 gives a list with nothing chosen.
    g.rig.session().setup().row_at(2)->device = -1;
    g.rig.frame.row_changed(2);
    EXPECT_EQ(g.grid().row_slots()[1]->device_list()->currentIndex(), -1);
    QLineEdit* field = g.grid().row_slots()[2]->file_field();
    field->setFocus();
    // Typed key by key, so the field's own edit signals carry the text into row 3. A file name in
    // one row is enough to enable Run Operation.
    QTest::keyClicks(field, "c.jed");
    EXPECT_EQ(g.rig.session().setup().row_at(3)->file, "c.jed");
    EXPECT_TRUE(g.rig.frame.action(32775)->isEnabled());
    EXPECT_EQ(field->maxLength(), 254);
}

// A .jed file dragged onto a row (its file field or any other control of it) becomes that row's file; a
// drag of anything else is refused and changes nothing.
TEST(Grid, AFuseFileDroppedOnARowIsThatRowsFile) {
    Grid g(10);
    g.bar(QAbstractSlider::SliderSingleStepAdd);  // slots show rows 2 to 6
    const std::string path = g.rig.dir.write("dropped.JED", "x");
    auto drag_to = [](QWidget* target, const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (accepted) QApplication::sendEvent(target, &drop);
        return accepted;
    };
    RowSlot* slot = g.grid().row_slots()[1];
    ASSERT_EQ(slot->index_label()->text(), "3");
    EXPECT_TRUE(drag_to(slot->file_field(), QString::fromStdString(path)));
    EXPECT_EQ(g.rig.session().setup().row_at(3)->file, path);
    EXPECT_EQ(slot->file_field()->text().toStdString(), path);
    EXPECT_TRUE(g.rig.session().setup().modified);
    EXPECT_TRUE(g.rig.frame.action(32775)->isEnabled()) << "a row with a file and an operation can run";

    EXPECT_TRUE(drag_to(g.grid().row_slots()[3]->operation_list(), QString::fromStdString(path)));
    EXPECT_EQ(g.rig.session().setup().row_at(5)->file, path);
    const std::string other = g.rig.dir.write("notes.txt", "x");
    EXPECT_FALSE(drag_to(g.grid().row_slots()[0]->file_field(), QString::fromStdString(other)));
    EXPECT_EQ(g.rig.session().setup().row_at(2)->file, "");
}

TEST(Grid, BrowsePutsTheChosenPathIntoTheRow) {
    Grid g(2);
    const std::string path = g.rig.dir.write("chosen.jed", "x");
    g.rig.modals.choose_file(path);
    g.grid().row_slots()[1]->browse_button()->click();
    EXPECT_EQ(g.rig.session().setup().row_at(2)->file, path);
    EXPECT_EQ(g.grid().row_slots()[1]->file_field()->text().toStdString(), path);
    // The list is checked before back() is called on it, which is undefined on an empty vector.
    ASSERT_FALSE(g.rig.modals.shown.empty());
    EXPECT_EQ(g.rig.modals.shown.back().title, "Browse  JEDEC  File");
}

// The row geometry of the two modes: slot k at 1 + (k - 1) x the row height, as high as a row; the rows
// that fit the grid's opening size and the scroll range they give; large-font mode's fonts.
TEST(Grid, LargeFontModeHas27PixelRowsAndTheGridFonts) {
    struct Case {
        bool large;
        int row_height;
        int visible;
    };
    for (const Case c : {Case{false, 30, 5}, Case{true, 27, 6}}) {
        Grid g(8, font_mode(c.large));
        g.show_pane(165);  // five and a half rows of 30 pixels, six and a bit of 27
        ASSERT_EQ(static_cast<int>(g.grid().row_slots().size()), c.visible);
        EXPECT_EQ(g.grid().row_height(), c.row_height);
        for (int k = 1; k <= c.visible; ++k) {
            RowSlot* slot = g.grid().row_slots()[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(slot->geometry().top(), 1 + (k - 1) * c.row_height) << c.large << " slot " << k;
            EXPECT_EQ(slot->height(), c.row_height) << c.large << " slot " << k;
            EXPECT_LE(slot->file_field()->geometry().bottom(), c.row_height) << "the controls fit their row";
        }
        EXPECT_EQ(g.grid().visible_row_count(), c.visible) << c.large;
        EXPECT_EQ(g.grid().scroll_bar()->maximum(), 8 - c.visible) << c.large;
        RowSlot* slot = g.grid().row_slots()[0];
        const QFont normal = QApplication::font();
        for (QWidget* w :
             std::initializer_list<QWidget*>{slot->index_label(), slot->browse_button(), slot->file_field(),
                                             slot->status_label(), slot->device_list(), slot->operation_list()}) {
            const QFont f = w->font();
            if (c.large) {
                EXPECT_EQ(f.pixelSize(), 16) << w->metaObject()->className();
                EXPECT_EQ(f.weight(), QFont::DemiBold) << w->metaObject()->className();
            } else {
                EXPECT_EQ(f, normal) << w->metaObject()->className();
            }
        }
        const QFont messages = g.rig.frame.messages()->font();
        EXPECT_EQ(messages.pixelSize() == 11 && messages.weight() == QFont::DemiBold, c.large);
    }
}

// Unless the window is told, the mode follows the character height of the system font: above 16 pixels.
TEST(Grid, LargeFontModeIsChosenByTheSystemFont) {
    // The application font is shared by the tests in this program. The destructor puts it back
    // even when an ASSERT leaves the test early.
    struct RestoreFont {
        QFont saved = QApplication::font();
        ~RestoreFont() { QApplication::setFont(saved); }
    } restore;
    for (const int pixels : {10, 24}) {
        QFont font = restore.saved;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        const bool large = QFontMetrics(font).height() > 16;
        // Confirms that the two sizes really fall on either side of the 16-pixel limit with the
        // font in use. Otherwise the loop would try one mode twice.
        ASSERT_EQ(large, pixels == 24) << "a font of " << pixels << " pixels is " << QFontMetrics(font).height()
                                       << " high";
        // Made after the font is set, and with no mode given, so the window has to decide from the
        // new system font.
        Grid g(8, font_mode(std::nullopt));
        EXPECT_EQ(g.rig.frame.large_fonts(), large) << pixels;
        EXPECT_EQ(g.grid().row_height(), large ? 27 : 30) << pixels;
    }
}

}  // namespace
}  // namespace torvex::shell::gui::test
