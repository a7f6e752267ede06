/*
 * Routes help to one of two viewers: a help file in the current directory, opened by the desktop's
 * own handler, or the compiled-in manual, shown in one help window. helpViewer() chooses on each
 * call, and a viewer given to setHelpViewer() overrides both. requestContextHelp() turns a control
 * into a topic, a window's page or the contents. ManualHelpViewer maps each of these to a page for
 * HelpWindow::showManualPage(), which makes the window on first use and again after it has been
 * closed.
 */
#include "app/help.h"

#include "app/child_window.h"
#include "app/messages.h"
#include "app/pictures.h"
#include "app/variables.h"
#include "app/version.h"
#include "formats/files.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tavrel::app {
namespace {

const char* const kHelpFileName = "T2editor.hlp";

// The help topics that controls carry, and the manual's page for each.
struct TopicPage {
    int topic;
    const char* page;
};
// Searched in order by manualPageForTopic(): only the first entry for a topic counts, and a topic
// not listed here shows the contents.
const TopicPage kTopicPages[] = {
    {13, "screen-shot.html"},  // the title screen's screen-shot button
};

// Null until setHelpViewer() is given a viewer; while it is null, helpViewer() chooses between its
// own two viewers.
HelpViewer* g_viewer = nullptr;
// Becomes null by itself when the window, deleted on close, goes away, so the next request builds
// a new one.
QPointer<HelpWindow> g_window;

bool helpFilePresent() { return dataFileExists(toPath(QDir::currentPath()), kHelpFileName); }

// The file is tested again here because it can disappear between the choice of viewer and this
// call; both failures are reported in a warning box over parent.
void openHelpFile(QWidget* parent) {
    const QString dir = QDir::currentPath();
    if (!dataFileExists(toPath(dir), kHelpFileName)) {
        showMessage(parent,
                    QStringLiteral("The help file %1 is not in %2, so help cannot be shown.")
                        .arg(QLatin1String(kHelpFileName), QDir::toNativeSeparators(dir)),
                    QMessageBox::Warning);
        return;
    }
    const QString file = fromPath(dataFilePath(toPath(dir), kHelpFileName));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        showMessage(parent,
                    QStringLiteral("The help file %1 could not be opened: no program on this system "
                                   "is set to open it.")
                        .arg(QDir::toNativeSeparators(file)),
                    QMessageBox::Warning);
}

QUrl manualUrl(const QString& page) {
    // For page "index.html" this gives "qrc:/manual/index.html", a resource URL that QTextBrowser
    // can load.
    return QUrl(QStringLiteral("qrc") + QLatin1String(kManualRoot) + page);
}

}  // namespace

// --- viewers ---------------------------------------------------------------------------

void DesktopHelpViewer::showContents(QWidget* parent) { openHelpFile(parent); }

void DesktopHelpViewer::showTopic(int, QWidget* parent) { openHelpFile(parent); }

void ManualHelpViewer::showContents(QWidget*) { HelpWindow::showManualPage(QLatin1String(kManualContents)); }

void ManualHelpViewer::showTopic(int topic, QWidget*) { HelpWindow::showManualPage(manualPageForTopic(topic)); }

void ManualHelpViewer::showPage(const QString& page, QWidget*) {
    // A page the manual lacks falls back to the contents rather than leaving the browser empty.
    HelpWindow::showManualPage(manualHasPage(page) ? page : QLatin1String(kManualContents));
}

QString manualPageForTopic(int topic) {
    for (const TopicPage& t : kTopicPages)
        if (t.topic == topic) return QLatin1String(t.page);
    return QLatin1String(kManualContents);
}

bool manualHasPage(const QString& page) {
    // For "monster-editor.html#stats" only ":/manual/monster-editor.html" is tested; "#stats"
    // alone leaves an empty name and gives false.
    const QString file = page.section(QLatin1Char('#'), 0, 0);
    return !file.isEmpty() && QFile::exists(QLatin1String(kManualRoot) + file);
}

HelpViewer& helpViewer() {
    if (g_viewer) return *g_viewer;
    // Both viewers are made once, but the file test below runs on every call, so the choice
    // follows the current directory as it is at that moment.
    static DesktopHelpViewer desktop;
    static ManualHelpViewer manual;
    if (helpFilePresent()) return desktop;
    return manual;
}

void setHelpViewer(HelpViewer* viewer) { g_viewer = viewer; }

void requestContextHelp(QWidget* control) {
    // Walks outward from control through its parents, and a missing property reads as 0. The first
    // widget with a topic above zero wins. The first ChildWindow met ends the walk with its page,
    // or with the contents if it has none, even when widgets further out carry topics.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        const int topic = w->property(kHelpTopicProperty).toInt();
        if (topic > 0) {
            helpViewer().showTopic(topic, control);
            return;
        }
        if (auto* window = qobject_cast<ChildWindow*>(w)) {
            const QString page = window->helpPage();
            if (page.isEmpty())
                helpViewer().showContents(control);
            else
                helpViewer().showPage(page, control);
            return;
        }
    }
    // Reached when no widget up to the top level has a topic or is a ChildWindow, and also when
    // control is null.
    helpViewer().showContents(control);
}

// --- the help window -------------------------------------------------------------------

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Deletion on close clears g_window, so the next request builds a fresh window with an empty
    // history.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("%1 Help").arg(QLatin1String(kProgramTitle)));
    setWindowIcon(QIcon(programIcon(64)));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    BackButton = new QPushButton(QStringLiteral("&Back"), this);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    ForwardButton = new QPushButton(QStringLiteral("&Forward"), this);
    ForwardButton->setObjectName(QStringLiteral("ForwardButton"));
    ContentsButton = new QPushButton(QStringLiteral("C&ontents"), this);
    ContentsButton->setObjectName(QStringLiteral("ContentsButton"));
    row->addWidget(BackButton);
    row->addWidget(ForwardButton);
    row->addWidget(ContentsButton);
    row->addStretch();
    layout->addLayout(row);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("HelpBrowser"));
    Browser->setAccessibleName(QStringLiteral("Help page"));
    Browser->setOpenExternalLinks(true);
    layout->addWidget(Browser, 1);

    // Back and Forward stay off until the browser reports that it has history to move through.
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(BackButton, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QPushButton::clicked, Browser, &QTextBrowser::forward);
    // Goes through setPage(), so pressing Contents while the contents are shown adds no history
    // step.
    connect(ContentsButton, &QPushButton::clicked, this, [this] { setPage(QLatin1String(kManualContents)); });
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QPushButton::setEnabled);
    connect(Browser, &QTextBrowser::sourceChanged, this, &HelpWindow::sourceChanged);

    // Wide enough for the widest window's picture.
    QSize size(1060, 800);
    // For example, a screen with 1280x720 available bounds the size to 1152x648, which gives
    // 1060x648.
    if (QScreen* s = QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(size);
}

HelpWindow* HelpWindow::instance() { return g_window; }

HelpWindow* HelpWindow::showManualPage(const QString& page) {
    if (!g_window) g_window = new HelpWindow;
    g_window->setPage(page);
    // A minimized window is restored to normal before it is raised, so it comes into view.
    if (g_window->isMinimized()) g_window->showNormal();
    g_window->show();
    g_window->raise();
    return g_window;
}

void HelpWindow::setPage(const QString& page) {
    const QUrl url = manualUrl(page);
    // The same page again (another F1 in the same window) keeps the history as it is.
    if (Browser->source() != url) Browser->setSource(url);
}

QString HelpWindow::page() const {
    const QString path = Browser->source().path();
    const QString root = QLatin1String(kManualRoot).mid(1);  // ":/manual/" -> "/manual/"
    // A path outside the root is returned whole.
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

QString HelpWindow::pageTitle() const { return Browser->documentTitle(); }

void HelpWindow::sourceChanged(const QUrl&) {
    const QString title = pageTitle();
    // A page titled "Spells" makes the caption "Spells - <program title> Help"; a page without a
    // title keeps the plain caption set in the constructor.
    setWindowTitle(title.isEmpty() ? QStringLiteral("%1 Help").arg(QLatin1String(kProgramTitle))
                                   : QStringLiteral("%1 - %2 Help").arg(title, QLatin1String(kProgramTitle)));
}

}  // namespace tavrel::app
