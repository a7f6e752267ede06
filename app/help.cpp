#include "app/help.h"

#include "app/messages.h"
#include "app/variables.h"
#include "formats/files.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QWidget>

namespace tavrel::app {
namespace {

const char* const kHelpFileName = "T2editor.hlp";

HelpViewer* g_viewer = nullptr;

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

}  // namespace

void DesktopHelpViewer::showContents(QWidget* parent) { openHelpFile(parent); }

void DesktopHelpViewer::showTopic(int, QWidget* parent) { openHelpFile(parent); }

HelpViewer& helpViewer() {
    static DesktopHelpViewer desktop;
    return g_viewer ? *g_viewer : desktop;
}

void setHelpViewer(HelpViewer* viewer) { g_viewer = viewer; }

void requestContextHelp(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
        const int topic = w->property(kHelpTopicProperty).toInt();
        if (topic > 0) {
            helpViewer().showTopic(topic, control);
            return;
        }
    }
    helpViewer().showContents(control);
}

}  // namespace tavrel::app
