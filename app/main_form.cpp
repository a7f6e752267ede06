#include "app/main_form.h"

#include "app/app_settings.h"
#include "app/messages.h"
#include "app/pictures.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "app/version.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QApplication>
#include <QScreen>

namespace tavrel::app {

MainForm::MainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromStdString(versionText()));
    // The program's icon, drawn once: main() has usually set it for every window
    // already; the frame takes the application's icon.
    if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(QIcon(programIcon(64)));
    // The frame fills the screen (and opens maximized where a window manager
    // offers that).
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    endProgram_ = [] { QCoreApplication::exit(0); };

    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("MdiArea"));
    area_->setBackground(QBrush(backgroundTile()));
    setCentralWidget(area_);

    Variables& v = variables();
    AppSettings::readAtStartUp(v, QDir::currentPath());

    // The program never uses "teditor.ini"; a file of exactly that name is removed.
    const QString ini = QDir(v.InstallDirectory).filePath(QStringLiteral("teditor.ini"));
    if (QFileInfo(ini).isFile()) QFile::remove(ini);

    title_ = new TitleScreen(this);
    area_->addSubWindow(title_);
    title_->fixSize();
    area_->viewport()->installEventFilter(title_);
    title_->centre();
    title_->show();
    title_->Form_Activate();
}

void MainForm::removeHelpIndex() {
    // The help viewer's index file, whatever the letter case of its name.
    QDir dir(variables().InstallDirectory);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : files)
        if (name.toLower() == QLatin1String("t2editor.gid")) QFile::remove(dir.filePath(name));
}

void MainForm::Exit() { end(false); }

void MainForm::closeEvent(QCloseEvent* event) {
    event->accept();
    end(true);
}

void MainForm::end(bool withGameIIVersion) {
    if (ended_) return;
    ended_ = true;
    removeHelpIndex();
    if (!AppSettings::writeAtExit(variables(), withGameIIVersion))
        showMessage(this,
                    QStringLiteral("Your settings could not be saved: %1 cannot be written.")
                        .arg(QDir::toNativeSeparators(AppSettings::storeFileName())),
                    QMessageBox::Warning);
    endProgram_();
}

}  // namespace tavrel::app
