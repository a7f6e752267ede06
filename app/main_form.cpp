#include "app/main_form.h"

#include "app/app_settings.h"
#include "app/child_window.h"
#include "app/messages.h"
#include "app/pictures.h"
#include "app/recovery_offer.h"
#include "app/recovery_run.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "app/version.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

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

    // The Edit menu works on the stack of the window that is active. Its title
    // has no access key: the windows' own controls keep theirs.
    undoGroup_ = new QUndoGroup(this);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    undo_ = undoGroup_->createUndoAction(this);  // "Undo", or "Undo " and the step's name
    undo_->setObjectName(QStringLiteral("UndoAction"));
    undo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redo_ = undoGroup_->createRedoAction(this);
    redo_->setObjectName(QStringLiteral("RedoAction"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo_);
    edit->addAction(redo_);
    connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (!w) return;  // no window is active while the frame itself is not; the last one stays
        auto* child = qobject_cast<ChildWindow*>(w);
        QUndoStack* stack = child ? child->undoStack() : nullptr;
        if (stack && !undoGroup_->stacks().contains(stack)) undoGroup_->addStack(stack);
        undoGroup_->setActiveStack(stack);
    });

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

    // The run holds its lock from now on, until it ends normally. Unsaved
    // changes left by a run that did not are offered once the frame shows.
    RecoveryRun::instance().id();
    QTimer::singleShot(0, this, [this] { offerRecoveredChanges(title_); });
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
    // Unsaved changes dropped now are kept as recovery copies, offered only when asked.
    RecoveryRun::instance().endNormally();
    removeHelpIndex();
    if (!AppSettings::writeAtExit(variables(), withGameIIVersion))
        showMessage(this,
                    QStringLiteral("Your settings could not be saved: %1 cannot be written.")
                        .arg(QDir::toNativeSeparators(AppSettings::storeFileName())),
                    QMessageBox::Warning);
    endProgram_();
}

}  // namespace tavrel::app
