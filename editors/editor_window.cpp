#include "editors/editor_window.h"

#include "app/messages.h"
#include "app/progress_form.h"
#include "app/variables.h"
#include "app/version.h"
#include "editors/form_rows.h"
#include "editors/record_filter.h"
#include "editors/recovery_keeper.h"
#include "fields/qt/numeric_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabWidget>
#include <QUndoStack>

#include <algorithm>
#include <cstdint>

namespace tavrel::editors {

qint64 fileLength(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : static_cast<qint64>(size);
}

// --- ProgressScope ---------------------------------------------------------------------

ProgressScope::ProgressScope(qint64 total, bool shown) : total_(total), visible_(shown) {
    if (!visible_) return;
    if (QMdiArea* area = EditorWindow::frameArea()) form_ = app::ProgressForm::showIn(area);
    setTotal(total);
}

ProgressScope::~ProgressScope() {
    if (form_) form_->close();
}

void ProgressScope::setTotal(qint64 total) {
    total_ = total;
    if (!visible_) return;
    app::variables().ProgressTotal = static_cast<qint32>(std::clamp<qint64>(total, 0, INT32_MAX));
}

void ProgressScope::show(qint64 done) {
    if (!visible_) return;
    app::Variables& v = app::variables();
    const qint32 capped = static_cast<qint32>(std::clamp<qint64>(done, 0, v.ProgressTotal));
    v.ProgressDone = capped;
    if (!form_) return;
    // Repainting costs far more than reading a record: the window is redrawn
    // only when its text changes, and then at most every kRedrawMs (faster than
    // the eye follows), but always at the first and the last figure.
    constexpr qint64 kRedrawMs = 40;
    const QString text = app::ProgressForm::progressText(v.ProgressTotal, capped);
    if (text == shown_) return;
    if (lastShown_.isValid() && lastShown_.elapsed() < kRedrawMs && capped < v.ProgressTotal) return;
    shown_ = text;
    lastShown_.start();
    form_->showProgress(capped);
}

tavrel::Progress ProgressScope::reporter(qint64 offset) {
    return [this, offset](std::size_t done, std::size_t total) {
        if (total_ == 0) setTotal(static_cast<qint64>(total));
        show(offset + static_cast<qint64>(done));
    };
}

// --- EditorWindow ----------------------------------------------------------------------

EditorWindow::EditorWindow(const QString& className, const QString& caption) {
    setObjectName(className);
    setWindowTitle(caption);
    // The directory in use is that of the game version being edited.
    app::setDataDirectoryForEditor();
    document_ = new EditorDocument(this);
    // The copy starts from the bytes as read, kept with each read and save.
    filesAsRead_.keepBytes(true);
    recovery_ = new RecoveryKeeper(this);
    connect(document_->undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        // The caption has no "[*]": only the state changes, never the caption.
        setAttribute(Qt::WA_WindowModified, !clean);
        if (ModifiedMarker) ModifiedMarker->setVisible(!clean);
    });
    // Ctrl+F goes to the filter box over the record list in sight.
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        for (RecordFilter* box : findChildren<RecordFilter*>()) {
            if (!box->isVisible()) continue;
            box->setFocus(Qt::ShortcutFocusReason);
            box->selectAll();
            return;
        }
    });
}

EditorWindow::~EditorWindow() {
    // The window's children go after this: the stack and the document, as they
    // are taken apart, say nothing more to a window that is no longer whole.
    if (document_) {
        document_->undoStack()->blockSignals(true);
        document_->blockSignals(true);
    }
}

QUndoStack* EditorWindow::undoStack() const { return document_->undoStack(); }

void EditorWindow::makeModifiedMarker(QWidget* parent) {
    ModifiedMarker = new QLabel(QStringLiteral("Unsaved changes"), parent);
    ModifiedMarker->setObjectName(QStringLiteral("ModifiedMarker"));
    // The label keeps its room while hidden, so the window keeps its size.
    QSizePolicy policy = ModifiedMarker->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    ModifiedMarker->setSizePolicy(policy);
    ModifiedMarker->setVisible(false);

    CompareLabel = new QLabel(parent);
    CompareLabel->setObjectName(QStringLiteral("CompareLabel"));
    CompareLabel->setTextFormat(Qt::PlainText);
    // Its room is kept whether it shows or not, and a long name is cut to it,
    // so comparing never changes the window's size.
    QSizePolicy room(QSizePolicy::Ignored, QSizePolicy::Preferred);
    room.setRetainSizeWhenHidden(true);
    CompareLabel->setSizePolicy(room);
    // At least its first word: where the row beside the marker is narrow (the
    // character window's), the rest is cut with the whole text in the tool tip,
    // and the label never runs under the marker.
    CompareLabel->setMinimumWidth(CompareLabel->fontMetrics().horizontalAdvance(QStringLiteral("Compared…")));
    CompareLabel->setVisible(false);
    elideWhenCut(CompareLabel);
}

namespace {
QBoxLayout* layoutHolding(QLayout* layout, QWidget* w) {
    if (!layout) return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(w) >= 0) return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = layoutHolding(layout->itemAt(i)->layout(), w)) return found;
    return nullptr;
}
}  // namespace

void EditorWindow::keepTabsInSight() {
    for (QTabWidget* tabs : findChildren<QTabWidget*>()) {
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideNone);
    }
}

void EditorWindow::placeCompareLabel() {
    if (!CompareLabel || !ModifiedMarker || !widget()) return;
    for (QWidget* w = ModifiedMarker->parentWidget(); w; w = w->parentWidget()) {
        if (QBoxLayout* row = layoutHolding(w->layout(), ModifiedMarker)) {
            CompareLabel->setParent(ModifiedMarker->parentWidget());
            row->insertWidget(row->indexOf(ModifiedMarker), CompareLabel);
            return;
        }
        if (w == widget()) break;
    }
}

QMdiArea* EditorWindow::frameArea() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<QMainWindow*>(w);
        if (!frame || !frame->isVisible()) continue;
        if (auto* area = qobject_cast<QMdiArea*>(frame->centralWidget())) return area;
    }
    return nullptr;
}

void EditorWindow::keepControlsInReach() {
    if (widget()) keepInReach(widget());
}

bool EditorWindow::load(bool opening) {
    if (!keysTaken_) {
        // Every control is built by now.
        document_->takeUndoKeys(this);
        keysTaken_ = true;
    }
    warnings_.clear();
    bool ok = false;
    {
        const QScopedValueRollback busy(busy_, true);
        RememberReads reads(filesAsRead_);
        ok = readFiles(opening);
    }
    // What was read is the clean state, whatever showing it changed.
    document_->clear();
    showWarnings();
    return ok;
}

void EditorWindow::showWarnings() {
    if (warnings_.empty()) return;
    QString text = QStringLiteral("Part of a file could not be read; it is shown as far as it could be read, "
                                  "and what could not be read is left as it is in the file:\n");
    for (const std::string& w : warnings_) text += QStringLiteral("\n") + QString::fromLocal8Bit(w);
    warnings_.clear();
    message(text, QMessageBox::Warning);
}

namespace {
QPushButton* standardButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}  // namespace

void EditorWindow::makeStandardButtons(QWidget* parent, const StandardButtons& names) {
    SaveButton = standardButton(parent, names.save, "&Save");
    CloseButton = standardButton(parent, names.close, "&Close");
    RevertButton = standardButton(parent, names.reload, "&Re-load");
    connect(CloseButton, &QPushButton::clicked, this, &EditorWindow::CloseButton_Click);
    connect(SaveButton, &QPushButton::clicked, this, &EditorWindow::SaveButton_Click);
    connect(RevertButton, &QPushButton::clicked, this, &EditorWindow::RevertButton_Click);
    setSaveEnabled(names.enabledAtStart);
    makeModifiedMarker(parent);
}

void EditorWindow::makeCloseButton(QWidget* parent) {
    CloseButton = standardButton(parent, "CloseButton", "&Close");
    connect(CloseButton, &QPushButton::clicked, this, &EditorWindow::CloseButton_Click);
}

tavrel::Status EditorWindow::writeFiles(ProgressScope&) { return Status::success(); }

QHBoxLayout* EditorWindow::standardButtonRow() const {
    auto* row = new QHBoxLayout;
    if (ModifiedMarker) row->addWidget(ModifiedMarker);
    row->addWidget(SaveButton);
    row->addWidget(RevertButton);
    row->addWidget(CloseButton);
    return row;
}

RecordListBox* EditorWindow::makeRecordList(const QString& name, const QString& accessibleName, QWidget* parent) {
    auto* list = new RecordListBox(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setMinimumSize(230, 330);
    return list;
}

QLabel* EditorWindow::titleLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("TitleLabel"));
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QAbstractButton* EditorWindow::saveButton() const { return SaveButton; }

void EditorWindow::setSaveEnabled(bool enabled) {
    if (SaveButton) SaveButton->setEnabled(enabled);
    if (RevertButton) RevertButton->setEnabled(enabled);
}

void EditorWindow::SaveButton_Click() {
    // A value typed into a box and not yet committed belongs to the save.
    fields::NumericField::commitFocused();
    commitFocusedBox();
    // The question, the progress window and the confirmation each take the
    // focus; it comes back where it was, not into whichever box the window
    // reaches first (leaving that box later would commit what it shows).
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const fields::NumericField::HoldLeaves held;
    const auto refocus = qScopeGuard([focused] {
        if (focused && focused->isVisible() && focused->isEnabled()) focused->setFocus(Qt::OtherFocusReason);
    });
    const QString question = saveQuestion();
    if (!question.isEmpty() && !ask(question)) return;
    // Nothing follows when the user chose Re-load or Cancel at a changed file.
    const std::optional<Status> written = writeChecked([this](ProgressScope& progress) { return writeFiles(progress); });
    if (!written) return;
    if (const Status& status = *written; status) {
        document_->setClean();
        // Some windows confirm nothing after a save.
        if (const QString saved = savedMessage(); !saved.isEmpty()) message(saved);
    } else {
        fileFailure(saveFailedHeading(), status);
    }
}

std::optional<Status> EditorWindow::writeChecked(const std::function<Status(ProgressScope&)>& write) {
    const QScopedValueRollback busy(busy_, true);
    std::vector<std::filesystem::path> changed;
    {
        ProgressScope progress;
        CheckedSaves checked(filesAsRead_);
        const Status status = write(progress);
        if (checked.changed().empty()) return status;
        changed = checked.changed();
    }
    switch (askAboutChangedFiles(changed)) {
    case ChangedAnswer::Reload:
        RevertButton_Click();
        return std::nullopt;
    case ChangedAnswer::Cancel:
        return std::nullopt;
    case ChangedAnswer::Overwrite:
        break;
    }
    ProgressScope progress;
    CheckedSaves anyway(filesAsRead_, true);
    return write(progress);
}

EditorWindow::ChangedAnswer EditorWindow::askAboutChangedFiles(const std::vector<std::filesystem::path>& files) {
    QStringList names;
    for (const std::filesystem::path& f : files) names << fileText(f.filename());
    const bool one = names.size() == 1;
    const QString text = names.join(QStringLiteral(", ")) +
                         (one ? QStringLiteral(" was changed by another program after it was read")
                              : QStringLiteral(" were changed by another program after they were read")) +
                         QStringLiteral(" (perhaps the game saved). Saving now would overwrite those changes.");
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(tavrel::kProgramTitle), text, QMessageBox::NoButton,
                    messageParent());
    box.setObjectName(QStringLiteral("FileChangedMessage"));
    QPushButton* reload = box.addButton(QStringLiteral("Re-load"), QMessageBox::DestructiveRole);
    reload->setObjectName(QStringLiteral("ReloadButton"));
    QPushButton* overwrite = box.addButton(QStringLiteral("Overwrite"), QMessageBox::AcceptRole);
    overwrite->setObjectName(QStringLiteral("OverwriteButton"));
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == reload) return ChangedAnswer::Reload;
    if (box.clickedButton() == overwrite) return ChangedAnswer::Overwrite;
    return ChangedAnswer::Cancel;
}

void EditorWindow::RevertButton_Click() {
    clearFields();
    load(false);
}

void EditorWindow::CloseButton_Click() { close(); }

void EditorWindow::closeEvent(QCloseEvent* event) {
    recovery_->windowClosing();
    app::ChildWindow::closeEvent(event);
}

tavrel::GameVersion EditorWindow::gameVersion() {
    const app::Variables& v = app::variables();
    return tavrel::GameVersion{v.GameVersion, v.GameIIVersion};
}

bool EditorWindow::isGameI() { return app::variables().GameVersion == 1; }

int EditorWindow::gameVersionInForce() { return app::variables().GameVersion; }

std::filesystem::path EditorWindow::dataFile(int number) { return dataFile(dataFileName(number)); }

std::filesystem::path EditorWindow::dataFile(const std::string& name) {
    return dataFilePath(app::dataDirectoryPath(), name);
}

QString EditorWindow::fileText(const std::filesystem::path& path) { return app::fromPath(path); }

QWidget* EditorWindow::messageParent() {
    if (isVisible()) return this;
    if (QMdiArea* area = frameArea()) return area->window();
    return nullptr;
}

QString EditorWindow::shownText(QString text) {
    // The game's own messages break their lines with carriage returns, which a
    // Qt label would show as blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void EditorWindow::message(const QString& text, QMessageBox::Icon icon) {
    app::showMessage(messageParent(), shownText(text), icon);
}

bool EditorWindow::ask(const QString& question) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(tavrel::kProgramTitle), shownText(question),
                    QMessageBox::Yes | QMessageBox::No, messageParent());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void EditorWindow::addWarnings(const tavrel::ReadWarnings& warnings) {
    for (const ReadWarning& w : warnings) warnings_.push_back(w.text());
}

void EditorWindow::fileFailure(const QString& what, const tavrel::Status& status) {
    message(what + QStringLiteral(".\n\n") + QString::fromLocal8Bit(status.message), QMessageBox::Warning);
}

}  // namespace tavrel::editors
