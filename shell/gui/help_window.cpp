// The help viewer window.
#include "shell/gui/help_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The help text is a resource of the static library; a program linking it must register it.
static void register_help_text() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // torvex::shell::gui.
    Q_INIT_RESOURCE(help);
}

namespace torvex::shell::gui {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
    // Must come before the first setSource, or the qrc address would not be found.
    register_help_text();
    setWindowTitle("QTN Fusewright Help");
    browser_->setSource(QUrl("qrc:/torvex/help/torvex_help.html"));
    browser_->setOpenExternalLinks(false);
    // Both buttons are made before the layout, which places them; `this` owns them from the start.
    auto* back = new QPushButton("&Back", this);
    auto* contents = new QPushButton("&Contents", this);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(contents, &QPushButton::clicked, this, [this] { show_topic(Topic::contents); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    resize(620, 520);
}

// Serves the first opening and later calls alike: it changes the page, then shows the window and
// brings it forward even if it was already open behind others.
void HelpWindow::show_topic(Topic topic) {
    browser_->setSource(QUrl(topic == Topic::contents ? "qrc:/torvex/help/torvex_help.html"
                                                      : "qrc:/torvex/help/torvex_help.html#using-help"));
    // The contents address has no fragment, so the jump to the anchor is made separately; the
    // other topic carries its anchor in the address.
    if (topic == Topic::contents) browser_->scrollToAnchor("contents");
    show();
    raise();
    activateWindow();
}

}  // namespace torvex::shell::gui
