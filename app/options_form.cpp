/*
 * Builds the options window, which edits the shared Variables through a version radio group, a
 * "v1.85 >" checkbox, a level-edit checkbox and a folder tree whose open folder becomes the chosen
 * version's directory. Clicking a version or a folder writes straight into Variables. apply() also
 * copies the checkbox states and stores everything through AppSettings, while Cancel reads the
 * version and directories back from the store. setPickerDirectory moves the tree's selection,
 * guarded by settingPicker_ so that its own change is not taken as a user click. followPicker_
 * keeps the open folder centred while the model loads in the background, until the user touches
 * the tree.
 */
#include "app/options_form.h"

#include "app/app_settings.h"
#include "app/messages.h"
#include "app/variables.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace tavrel::app {

// Widgets are placed on a plain content widget that setContent hands to ChildWindow. The loading
// at the end must come after every widget exists, because MVersion_Click and setPickerDirectory
// use DirList, dirLabel_ and the checkboxes.
OptionsForm::OptionsForm(QWidget* parent) : ChildWindow(parent) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Tavrel II Editor"));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);

    auto* heading = new QLabel(QStringLiteral("Options"), content);
    heading->setObjectName(QStringLiteral("OptionsLabel"));
    QFont headingFont = heading->font();
    headingFont.setPointSize(18);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading, 0, Qt::AlignHCenter);

    auto* versionFrame = new QGroupBox(QStringLiteral("Tavrel Version:"), content);
    versionFrame->setObjectName(QStringLiteral("VersionFrame"));
    auto* versionLayout = new QHBoxLayout(versionFrame);
    // Index i of MVersion equals the GameVersion value it stands for, and MVersion_Click stores
    // that index directly.
    const char* captions[3] = {"None", "Tavrel I", "Tavrel II"};
    for (int i = 0; i < 3; ++i) {
        MVersion[i] = new QRadioButton(QString::fromLatin1(captions[i]), versionFrame);
        MVersion[i]->setObjectName(QStringLiteral("MVersion(%1)").arg(i));
        versionLayout->addWidget(MVersion[i]);
        // i is captured by value, so each button reports its own index.
        connect(MVersion[i], &QRadioButton::clicked, this, [this, i] { MVersion_Click(i); });
    }
    M2Check = new QCheckBox(QStringLiteral("v1.85 >"), versionFrame);
    M2Check->setObjectName(QStringLiteral("M2Check"));
    versionLayout->addSpacing(12);
    versionLayout->addWidget(M2Check);
    layout->addWidget(versionFrame);

    LevelEditCheck = new QCheckBox(QStringLiteral("Character Levels Editable?"), content);
    LevelEditCheck->setObjectName(QStringLiteral("LevelEditCheck"));
    layout->addWidget(LevelEditCheck);

    // The directory picker: a tree of folders from the root.
    model_ = new QFileSystemModel(this);
    // Only folders are listed, never files; Drives adds the roots on systems that have several.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Starting at the filesystem root lets the model reach any folder down to the install
    // directory.
    model_->setRootPath(QDir::rootPath());
    DirList = new QTreeView(content);
    DirList->setObjectName(QStringLiteral("DirList"));
    DirList->setAccessibleName(QStringLiteral("Game directory"));
    DirList->setModel(model_);
    // Column 0 holds the name; the size, type and date columns are hidden.
    for (int c = 1; c < model_->columnCount(); ++c) DirList->hideColumn(c);
    DirList->setHeaderHidden(true);
    DirList->setFixedSize(360, 220);
    // Folders are listed in the background: once the open folder's surroundings
    // are known, bring it into view.
    // The tree lists and sorts folders in the background, which moves the open
    // folder's row; it is kept in view until the user scrolls or clicks the tree.
    connect(model_, &QFileSystemModel::directoryLoaded, this, &OptionsForm::bringPickerIntoView);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &OptionsForm::bringPickerIntoView);
    // actionTriggered comes from user actions on the scrollbar, not from scrollTo, so only the
    // user's own scrolling stops the following.
    connect(DirList->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { followPicker_ = false; });
    // The viewport receives mouse and wheel events and the tree itself receives keys; both go to
    // eventFilter.
    DirList->viewport()->installEventFilter(this);
    DirList->installEventFilter(this);
    connect(DirList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // settingPicker_ is true while setPickerDirectory sets the current index. Without
                // this guard, that programmatic move would call DirList_Click, re-enter
                // setPickerDirectory and store the folder as if the user had chosen it.
                if (!settingPicker_ && current.isValid()) DirList_Click(model_->filePath(current));
            });
    layout->addWidget(DirList);
    dirLabel_ = new QLabel(content);
    dirLabel_->setObjectName(QStringLiteral("DirLabel"));
    dirLabel_->setFixedWidth(360);
    layout->addWidget(dirLabel_);

    auto* buttons = new QHBoxLayout;
    ApplyButton = new QPushButton(QStringLiteral("&Apply"), content);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    OkayButton = new QPushButton(QStringLiteral("&Okay"), content);
    OkayButton->setObjectName(QStringLiteral("OkayButton"));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), content);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ApplyButton);
    buttons->addWidget(OkayButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(ApplyButton, &QPushButton::clicked, this, &OptionsForm::ApplyButton_Click);
    connect(OkayButton, &QPushButton::clicked, this, &OptionsForm::OkayButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &OptionsForm::CancelButton_Click);

    setContent(content);

    // Load: the picker starts at the install directory; selecting the version's
    // button acts as a click on it and shows that version's directory.
    const Variables& v = variables();
    // The install directory is opened first. If the version's own directory no longer exists,
    // MVersion_Click's setPickerDirectory fails and the picker still shows this one.
    setPickerDirectory(v.InstallDirectory);
    // A stored version outside 0..2 is clamped so that it can index MVersion (5 selects Tavrel
    // II). MVersion_Click then writes the clamped value back into GameVersion.
    const int version = qBound(0, int(v.GameVersion), 2);
    MVersion[version]->setChecked(true);
    MVersion_Click(version);
    LevelEditCheck->setChecked(v.LevelEdit);
    // Only a stored 1 shows as checked; apply writes back 1 or 0.
    M2Check->setChecked(v.GameIIVersion == 1);
}

// Empty or non-directory paths are rejected before anything is touched, so the picker and
// pickerDirectory_ keep their values. Otherwise the path is made absolute and cleaned, so
// "/a/b/../c/" is kept as "/a/c".
bool OptionsForm::setPickerDirectory(const QString& dir) {
    const QFileInfo info(dir);
    if (dir.isEmpty() || !info.isDir()) return false;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    settingPicker_ = true;
    const QModelIndex index = model_->index(path);
    // Every ancestor is expanded so the row is visible in the tree.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) DirList->expand(up);
    DirList->setCurrentIndex(index);
    // This first scroll may land early while rows are still being listed; bringPickerIntoView
    // repeats it once they arrive.
    DirList->scrollTo(index, QAbstractItemView::PositionAtCenter);
    settingPicker_ = false;
    pickerDirectory_ = path;
    // Each newly opened directory is followed again, even after the user had scrolled the tree
    // away.
    followPicker_ = true;
    bringPickerIntoView();
    // Middle elision to the label's fixed 360-pixel width keeps both the start and the last folder
    // of the path readable; the tooltip carries the full path.
    dirLabel_->setText(fontMetrics().elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, dirLabel_->width()));
    dirLabel_->setToolTip(QDir::toNativeSeparators(path));
    return true;
}

void OptionsForm::showEvent(QShowEvent* event) {
    ChildWindow::showEvent(event);
    // The zero-delay timer runs after the show has been handled and the tree has its real size.
    // Centring before that would use the wrong viewport height.
    QTimer::singleShot(0, this, &OptionsForm::bringPickerIntoView);
}

bool OptionsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DirList || watched == DirList->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            followPicker_ = false;
            break;
        default:
            break;
        }
    }
    // The filter only notes user activity and never swallows an event.
    return ChildWindow::eventFilter(watched, event);
}

void OptionsForm::bringPickerIntoView() {
    if (!followPicker_ || !DirList->currentIndex().isValid()) return;
    // Pending row layout is done first, so that scrollTo uses row positions that include folders
    // sorted in since the last layout.
    DirList->doItemsLayout();
    DirList->scrollTo(DirList->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void OptionsForm::MVersion_Click(int index) {
    Variables& v = variables();
    // The version is written at once, before Apply; Cancel undoes it by reading back from the
    // store.
    v.GameVersion = static_cast<qint16>(index);
    QString dir = v.InstallDirectory;
    // kNoDirectory marks an unset slot, so the picker falls back to the install directory. Version
    // 0 always shows the install directory.
    if (index == 1 && v.GameIDirectory != kNoDirectory) dir = v.GameIDirectory;
    if (index == 2 && v.GameIIDirectory != kNoDirectory) dir = v.GameIIDirectory;
    setPickerDirectory(dir);  // a directory that is gone leaves the picker as it was
}

void OptionsForm::DirList_Click(const QString& dir) {
    if (!setPickerDirectory(dir)) return;
    Variables& v = variables();
    // Only the selected version's slot changes; with version 0, a folder click only moves the
    // picker.
    if (v.GameVersion == 1) v.GameIDirectory = pickerDirectory_;
    if (v.GameVersion == 2) v.GameIIDirectory = pickerDirectory_;
}

bool OptionsForm::apply() {
    Variables& v = variables();
    // This repeats the copy DirList_Click makes, so a folder shown without a click is stored too.
    // For example, with Tavrel II's slot unset, the install directory that MVersion_Click showed
    // becomes the Tavrel II directory.
    if (v.GameVersion == 1) v.GameIDirectory = pickerDirectory_;
    if (v.GameVersion == 2) v.GameIIDirectory = pickerDirectory_;
    v.GameIIVersion = M2Check->isChecked() ? 1 : 0;
    v.LevelEdit = LevelEditCheck->isChecked();
    // When the write fails, the warning names the store file and the form stays as it is.
    if (AppSettings::writeOptions(v)) return true;
    showMessage(this,
                QStringLiteral("Your settings could not be saved: %1 cannot be written. Check that the folder "
                               "can be written to, then press Apply or Okay again.")
                    .arg(QDir::toNativeSeparators(AppSettings::storeFileName())),
                QMessageBox::Warning);
    return false;
}

void OptionsForm::ApplyButton_Click() { apply(); }

void OptionsForm::OkayButton_Click() {
    // Okay closes only after a successful write, so a failed one leaves the user's choices on
    // screen.
    if (apply()) close();
}

void OptionsForm::CancelButton_Click() {
    // This reverses the version and directories that MVersion_Click and DirList_Click wrote into
    // Variables; the checkbox states reach Variables only through apply.
    AppSettings::readBackVersionAndDirectories(variables());
    close();
}

}  // namespace tavrel::app
