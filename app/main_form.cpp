#include "app/main_form.h"

#include "app/app_settings.h"
#include "app/child_window.h"
#include "app/help.h"
#include "app/history_window.h"
#include "app/messages.h"
#include "app/pictures.h"
#include "app/recovery_offer.h"
#include "app/recovery_run.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "app/version.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QApplication>
#include <QMenu>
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

    menus_ = new FrameMenus(menuBar(), area_, this);

    // The Edit menu works on the stack of the window that is active.
    undoGroup_ = new QUndoGroup(this);
    QMenu* edit = menus_->editMenu();
    undo_ = undoGroup_->createUndoAction(this);  // "Undo", or "Undo " and the step's name
    undo_->setObjectName(QStringLiteral("UndoAction"));
    undo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redo_ = undoGroup_->createRedoAction(this);
    redo_->setObjectName(QStringLiteral("RedoAction"));
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo_);
    edit->addAction(redo_);
    // The steps of the active window in a window of their own, made when first asked for.
    history_ = new QAction(QStringLiteral("&History"), this);
    history_->setObjectName(QStringLiteral("HistoryAction"));
    history_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(history_, &QAction::triggered, this, [this] {
        if (!historyWindow_) historyWindow_ = new HistoryWindow(undoGroup_, this);
        historyWindow_->show();
        historyWindow_->raise();
        historyWindow_->activateWindow();
    });
    edit->addAction(history_);
    connect(menus_, &FrameMenus::activeWindowChanged, this, [this](ChildWindow* child) {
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

    makeFileAndHelpItems();
    // The editors' items, once the frame's own are there.
    addEditorMenuItems(*menus_);

    // The run holds its lock from now on, until it ends normally. Unsaved
    // changes left by a run that did not are offered once the frame shows.
    RecoveryRun::instance().id();
    QTimer::singleShot(0, this, [this] { offerRecoveredChanges(title_); });
}

void MainForm::makeFileAndHelpItems() {
    auto item = [this](const QString& text, const QString& name, QMenu* menu) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        menu->addAction(a);
        return a;
    };
    QMenu* file = menus_->fileMenu();
    save_ = item(QStringLiteral("&Save"), QStringLiteral("SaveAction"), file);
    save_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save_, &QAction::triggered, this, [this] {
        if (saveButton_ && saveButton_->isEnabled()) saveButton_->click();
    });
    // Opens a window, so only from the title screen's own state.
    recover_ = item(QStringLiteral("&Recover Unsaved Changes…"), QStringLiteral("RecoverAction"), file);
    connect(recover_, &QAction::triggered, this, [this] {
        if (title_->isEnabled()) chooseRecoveredChanges(title_);
    });
    menus_->setItemsPlace(file, file->addSeparator());
    quit_ = item(QStringLiteral("&Quit"), QStringLiteral("QuitAction"), file);
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit_->setMenuRole(QAction::QuitRole);
    connect(quit_, &QAction::triggered, this, &MainForm::Exit);

    QMenu* help = menus_->helpMenu();
    // F1 stays each window's own help: the handbook item has no shortcut.
    handbook_ = item(QStringLiteral("Tavrel Customiser &Handbook"), QStringLiteral("HandbookAction"), help);
    connect(handbook_, &QAction::triggered, this, [this] { helpViewer().showContents(this); });
    menus_->setItemsPlace(help, help->addSeparator());
    about_ = item(QStringLiteral("&About Tavrel Customiser"), QStringLiteral("AboutAction"), help);
    about_->setMenuRole(QAction::AboutRole);
    // Closing the about window activates the title screen again, which empties
    // the tables: it opens only from the title screen's own state.
    connect(about_, &QAction::triggered, this, [this] {
        if (title_->isEnabled()) title_->AboutButton_Click();
    });
    aboutQt_ = item(QStringLiteral("About &Qt"), QStringLiteral("AboutQtAction"), help);
    aboutQt_->setMenuRole(QAction::AboutQtRole);
    connect(aboutQt_, &QAction::triggered, qApp, &QApplication::aboutQt);

    title_->installEventFilter(this);
    about_->setEnabled(title_->isEnabled());
    recover_->setEnabled(title_->isEnabled());
    connect(menus_, &FrameMenus::activeWindowChanged, this, &MainForm::watchSaveButton);
    watchSaveButton(menus_->activeWindow());
}

void MainForm::watchSaveButton(ChildWindow* window) {
    if (saveButton_) saveButton_->removeEventFilter(this);
    saveButton_ = window ? window->saveButton() : nullptr;
    if (saveButton_) saveButton_->installEventFilter(this);
    save_->setEnabled(saveButton_ && saveButton_->isEnabled());
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (watched == title_) {
            about_->setEnabled(title_->isEnabled());
            recover_->setEnabled(title_->isEnabled());
        }
        if (saveButton_ && watched == saveButton_) save_->setEnabled(saveButton_->isEnabled());
    }
    return QMainWindow::eventFilter(watched, event);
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
