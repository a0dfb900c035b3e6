// Toolbar pictures: a page, a folder, a disk, a board with chips, a ticked list, a play arrow, the UES
// letters, a stream of bits, a chain with a tick badge, the ATE probe; each one 24 x 24 units of SVG.
#include "shell/gui/toolbar_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <utility>

#include "shell/commands/command_rules.h"

namespace torvex::shell::gui {

namespace {

// Draws the toolbar's and the program's pictures from SVG fragments kept as strings. command_icon
// chooses the fragments for a command, join strings them together, and svg_icon wraps them in one
// SVG element and paints it at several sizes. Later fragments cover earlier ones, so the order
// given to join is the stacking order: base picture first, mark last. Nothing is cached; each call
// renders its icon again.
constexpr const char* kPage =
    R"svg(<path d="M5 2h10l5 5v15H5z" fill="#fff" stroke="#333"/><path d="M15 2v5h5" fill="none" stroke="#333"/>)svg";
// A plus centred on 12.5, 14, which puts it on the page below the folded corner at the top right.
constexpr const char* kNewMark = R"svg(<path d="M9 14h7M12.5 10.5v7" stroke="#1a7f37" stroke-width="2"/>)svg";
constexpr const char* kFolder =
    R"svg(<path d="M2 6h7l2 2h11v12H2z" fill="#e8b34a" stroke="#7a5a10"/><path d="M2 10h20" stroke="#7a5a10"/>)svg";
constexpr const char* kDisk =
    R"svg(<rect x="3" y="3" width="18" height="18" rx="1" fill="#3b6fb6" stroke="#1d3b66"/>)svg"
    R"svg(<rect x="7" y="3" width="10" height="6" fill="#dde"/><rect x="6" y="13" width="12" height="8" fill="#fff"/>)svg";
// The two chips end at x 10 and start at x 14; the last path is the trace that joins them.
constexpr const char* kBoard =
    R"svg(<rect x="2" y="5" width="20" height="14" rx="1" fill="#2e7d4f" stroke="#174028"/>)svg"
    R"svg(<rect x="5" y="9" width="5" height="6" fill="#222"/><rect x="14" y="9" width="5" height="6" fill="#222"/>)svg"
    R"svg(<path d="M10 12h4" stroke="#e0c060"/>)svg";
// The lens spans 12 to 20 both ways and the handle runs to the lower right, so the board's left
// chip, at 5 to 10, stays in view.
constexpr const char* kMagnifier =
    R"svg(<circle cx="16" cy="16" r="4" fill="none" stroke="#c00" stroke-width="2"/><path d="M19 19l3 3" stroke="#c00" stroke-width="2"/>)svg";
// Check Configuration Setup checks the setup's rows: a list with its rows ticked.
constexpr const char* kChecklist =
    R"svg(<rect x="3" y="2" width="18" height="20" rx="1" fill="#fff" stroke="#333"/>)svg"
    R"svg(<path d="M5 7l1.5 1.5 3-3M5 12l1.5 1.5 3-3M5 17l1.5 1.5 3-3" fill="none" stroke="#1a7f37" stroke-width="1.6"/>)svg"
    R"svg(<path d="M11 7h8M11 12h8M11 17h8" stroke="#555" stroke-width="1.5"/>)svg";
// The stream's Verify compares the chain against the stream: the bits, a chain of two chips, a tick badge.
constexpr const char* kChainCompared =
    R"svg(<rect x="2" y="11" width="6" height="6" fill="#222"/><rect x="10" y="11" width="6" height="6" fill="#222"/>)svg"
    R"svg(<path d="M8 14h2" stroke="#888"/><circle cx="18" cy="18" r="5" fill="#1a7f37"/>)svg"
    R"svg(<path d="M15.5 18l2 2 3.5-3.5" fill="none" stroke="#fff" stroke-width="1.8"/>)svg";
// The wave keeps between y 3 and 8, because kChainCompared is laid under it and starts at y 11.
// kStream has the middle of the square to itself and is taller.
constexpr const char* kStreamTop =
    R"svg(<path d="M2 8h3v-5h3v5h3v-5h3v5h3v-5h3v5h2" fill="none" stroke="#3b6fb6" stroke-width="1.8"/>)svg";
constexpr const char* kPlay = R"svg(<path d="M6 4l14 8-14 8z" fill="#1a7f37" stroke="#0b3d1a"/>)svg";
// The text's y is its baseline and the middle anchor centres it on x 12, so a different sans-serif
// font still leaves the letters centred.
constexpr const char* kUesFile =
    R"svg(<path d="M4 2h11l5 5v15H4z" fill="#fff" stroke="#333"/>)svg"
    R"svg(<text x="12" y="17" font-family="sans-serif" font-size="7" font-weight="bold" text-anchor="middle" fill="#3b6fb6">UES</text>)svg";
constexpr const char* kUesChip =
    R"svg(<rect x="4" y="5" width="16" height="14" fill="#222"/><path d="M7 3v2M11 3v2M15 3v2M7 19v2M11 19v2M15 19v2" stroke="#888"/>)svg"
    R"svg(<text x="12" y="15" font-family="sans-serif" font-size="6.5" font-weight="bold" text-anchor="middle" fill="#ffd54a">UES</text>)svg";
// Runs between y 8 and 16, centred in the square, so it can stand under kPlay or kBuild or over
// the disk.
constexpr const char* kStream =
    R"svg(<path d="M2 16h3v-8h3v8h3v-8h3v8h3v-8h3v8h2" fill="none" stroke="#3b6fb6" stroke-width="2"/>)svg";
// The head turns about 16, 6, its own centre, so the rotation tilts it without moving it off the
// handle.
constexpr const char* kBuild =
    R"svg(<path d="M4 20l9-9" stroke="#6b4a1a" stroke-width="3"/><rect x="11" y="3" width="10" height="6" fill="#777" stroke="#333" transform="rotate(45 16 6)"/>)svg";
// Shares its shaft with kDownload, x 12 from y 3 to 13; the head's end and the colour tell the two
// apart.
constexpr const char* kUpload =
    R"svg(<path d="M12 3v10M8 7l4-4 4 4" fill="none" stroke="#1a7f37" stroke-width="2"/>)svg";
constexpr const char* kDownload =
    R"svg(<path d="M12 3v10M8 9l4 4 4-4" fill="none" stroke="#c05000" stroke-width="2"/>)svg";
// The three pins end at y 14, where the board's top edge begins.
constexpr const char* kProbe =
    R"svg(<rect x="3" y="14" width="18" height="6" fill="#2e7d4f"/><path d="M8 2v12M12 2v12M16 2v12" stroke="#999" stroke-width="2"/>)svg";
// Drawn on 32 units, unlike the others: its pins reach 30, so a view of 24 would cut off the right
// and bottom ones. program_icon passes 32 for this reason.
constexpr const char* kChipIcon =
    R"svg(<rect x="5" y="5" width="22" height="22" rx="2" fill="#222"/>)svg"
    R"svg(<path d="M9 2v3M14 2v3M19 2v3M24 2v3M9 27v3M14 27v3M19 27v3M24 27v3M2 9h3M2 14h3M2 19h3M2 24h3M27 9h3M27 14h3M27 19h3M27 24h3" stroke="#bbb" stroke-width="1.5"/>)svg"
    R"svg(<path d="M10 16l4 4 8-9" fill="none" stroke="#ffd54a" stroke-width="2.5"/>)svg";

// `view` is the side of the square the body is drawn in. The first arg fills both %1 places, so 32
// gives a viewBox of 0 0 32 32; the body goes in last, so no later arg can touch its text.
QIcon svg_icon(const QString& body, int view = 24) {
    const QString svg =
        QString(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %1 %1">%2</svg>)svg").arg(view).arg(body);
    QSvgRenderer renderer(svg.toUtf8());
    QIcon icon;
    // Rendering the SVG at each size keeps edges sharper than scaling one pixmap would.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined, and the fragments leave much of the square bare, so
        // it has to be cleared first.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // The painter must let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString join(std::initializer_list<const char*> parts) {
    QString out;
    for (const char* p : parts) out += QString::fromUtf8(p);
    return out;
}

}  // namespace

// An id not listed here gives a null icon, so a new command needs a case of its own to have a
// picture.
QIcon command_icon(int id) {
    switch (static_cast<CommandId>(id)) {
        case CommandId::file_new: return svg_icon(join({kPage, kNewMark}));
        case CommandId::file_open: return svg_icon(join({kFolder}));
        case CommandId::file_save: return svg_icon(join({kDisk}));
        case CommandId::scan_board: return svg_icon(join({kBoard, kMagnifier}));
        case CommandId::check_setup: return svg_icon(join({kChecklist}));
        case CommandId::run_operation: return svg_icon(join({kPlay}));
        case CommandId::edit_ues_hex: return svg_icon(join({kUesFile}));
        case CommandId::board_ues_hex: return svg_icon(join({kUesChip}));
        case CommandId::stream_run: return svg_icon(join({kStream, kPlay}));
        case CommandId::stream_build: return svg_icon(join({kStream, kBuild}));
        case CommandId::stream_save: return svg_icon(join({kDisk, kStream}));
        // The same arrow shape marks loading here and, pointing up, generating the ATE output
        // below.
        case CommandId::stream_load: return svg_icon(join({kFolder, kDownload}));
        case CommandId::stream_verify: return svg_icon(join({kStreamTop, kChainCompared}));
        case CommandId::generate_ate: return svg_icon(join({kProbe, kUpload}));
        case CommandId::simulate_ate: return svg_icon(join({kProbe, kPlay}));
        default: return {};
    }
}

QIcon program_icon() {
    return svg_icon(QString::fromUtf8(kChipIcon), 32);
}

}  // namespace torvex::shell::gui
