/*
 * Brings recovery copies back to the user. At start-up it asks about each live copy matching the
 * directory, game and version in use whose run no longer runs; on demand it lists every matching
 * copy in a dialog. Both paths end in openRecovered, which checks the key and that the title
 * screen is free. It then finds the editor launch whose button name the copy recorded as its
 * opener, opens that editor through the title screen and hands it the copy. The folder and key
 * come from recovery_run, and the copies and run locks from formats/recovery.
 */
#include "app/recovery_offer.h"

#include "app/launcher.h"
#include "app/messages.h"
#include "app/recovery_run.h"
#include "app/title_screen.h"
#include "app/version.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::app {
namespace {

QString fileText(const RecoveryCopy& copy) { return QString::fromStdString(copy.fileNames()); }

// Messages go to the title screen's top-level window, or have no parent when there is no title
// screen.
QWidget* parentOf(TitleScreen* title) { return title ? title->window() : nullptr; }

}  // namespace

bool openRecovered(TitleScreen* title, const RecoveryCopy& copy) {
    // A copy saved under another directory, game or version is refused before any window opens;
    // the copy itself is left in place.
    if (!(copy.key == recoveryKeyInUse())) {
        showMessage(parentOf(title),
                    QStringLiteral("The unsaved changes to %1 were made in another directory, game or version and "
                                   "are not taken here.")
                        .arg(fileText(copy)),
                    QMessageBox::Warning);
        return false;
    }
    // TitleScreen::openChild disables the title screen while a child window is open, so a disabled
    // title screen means an editor cannot be opened now.
    if (!title->isEnabled()) {
        showMessage(parentOf(title),
                    QStringLiteral("Close the open window first; then recover the unsaved changes to %1.")
                        .arg(fileText(copy)));
        return false;
    }
    // The launch is found by matching its button name with copy.opener, compared as std::string;
    // the first match decides.
    for (const EditorLaunch& launch : editorLaunches()) {
        if (launch.button.toStdString() != copy.opener) continue;
        ChildWindow* window = title->openEditor(launch);
        // When openEditor builds no window, the copy is not applied and stays on disk.
        if (!window) return false;
        // The changes are applied only after the window is open and registered as the title
        // screen's child.
        window->applyRecovered(copy);
        return true;
    }
    showMessage(parentOf(title),
                QStringLiteral("The unsaved changes to %1 belong to a window this program does not have.")
                    .arg(fileText(copy)),
                QMessageBox::Warning);
    return false;
}

void offerRecoveredChanges(TitleScreen* title) {
    const std::filesystem::path folder = recoveryFolder();
    // These are collected before the listing so that they can be forgotten once the copies to
    // offer are known.
    const std::vector<std::string> abandoned = RunLock::abandoned(folder);
    const RecoveryKey key = recoveryKeyInUse();
    std::vector<RecoveryCopy> offered;
    // A copy is offered only when it has the current key, is Live, and its run is not running; a
    // copy whose run still runs is left alone.
    for (ListedCopy& l : listRecoveryCopies(folder))
        if (l.copy.key == key && l.copy.state == RecoveryCopy::State::Live && !RunLock::running(folder, l.copy.run))
            offered.push_back(std::move(l.copy));
    // The locks of the runs that ended abnormally have told what they could.
    RunLock::forget(folder, abandoned);

    // One modal question per copy, in listing order.
    for (const RecoveryCopy& copy : offered) {
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(kProgramTitle),
                        QStringLiteral("Unsaved changes to %1 from %2 were recovered. Open them?")
                            .arg(fileText(copy), recoveryDate(copy)),
                        QMessageBox::NoButton, parentOf(title));
        box.setObjectName(QStringLiteral("RecoverMessage"));
        QPushButton* open = box.addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("OpenButton"));
        QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
        discard->setObjectName(QStringLiteral("DiscardButton"));
        QPushButton* later = box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        later->setObjectName(QStringLiteral("LaterButton"));
        box.setDefaultButton(open);
        // Escape acts as Later, which leaves the copy untouched, so it is asked about again at the
        // next start.
        box.setEscapeButton(later);
        box.exec();
        if (box.clickedButton() == open) {
            // One editor at a time: the others wait for the next start.
            if (openRecovered(title, copy)) return;
        } else if (box.clickedButton() == discard) {
            // Discard removes the copy's file by name; on failure the Status message is shown as a
            // warning and the loop goes on.
            if (const Status s = removeRecoveryCopy(folder, copy.fileName()); !s)
                showMessage(parentOf(title), QString::fromLocal8Bit(s.message), QMessageBox::Warning);
        }
    }
}

void chooseRecoveredChanges(TitleScreen* title) {
    const std::filesystem::path folder = recoveryFolder();
    const RecoveryKey key = recoveryKeyInUse();
    std::vector<RecoveryCopy> copies;
    // Unlike the start-up offer, neither the copy's state nor its run is checked: every copy under
    // the key is listed.
    for (ListedCopy& l : listRecoveryCopies(folder))
        if (l.copy.key == key) copies.push_back(std::move(l.copy));
    if (copies.empty()) {
        showMessage(parentOf(title), QStringLiteral("There are no unsaved changes to recover for this directory."));
        return;
    }
    QDialog dialog(parentOf(title));
    dialog.setObjectName(QStringLiteral("RecoverDialog"));
    dialog.setWindowTitle(QStringLiteral("Recover Unsaved Changes"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("&Unsaved changes kept for this directory:"), &dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("RecoverList"));
    label->setBuddy(list);
    // Newest first.
    for (auto it = copies.rbegin(); it != copies.rend(); ++it)
        list->addItem(QStringLiteral("%1    %2").arg(fileText(*it), recoveryDate(*it)));
    // The top row is preselected, so pressing Open at once picks the first listed entry.
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* open = buttons->addButton(QStringLiteral("Open"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("OpenButton"));
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double-click or Enter on a row accepts as Open does.
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Cancel, closing the dialog, or having no current row ends without opening anything.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return;
    // This maps the row back from the end: with 3 copies, row 0 is copies[2] and row 2 is
    // copies[0].
    const RecoveryCopy& picked = copies[copies.size() - 1 - static_cast<std::size_t>(list->currentRow())];
    openRecovered(title, picked);
}

}  // namespace tavrel::app
