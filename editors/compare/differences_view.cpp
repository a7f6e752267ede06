/*
 * Shows, for the record a CompareView currently displays, each field that differs from the
 * reference set with its current and original value, and lets the user copy originals back through
 * CompareView::takeOriginal. attach puts the view either on a tab page or behind a button that
 * opens a DifferencesWindow. The view keeps no copy of the differences: every refresh rebuilds the
 * tree from CompareView. Each row keeps its field name and whether it can be taken in item data,
 * which updateButtons, takeSelected and takeRecord read back. withFreeAccessKey marks new captions
 * with a shortcut letter the window does not use yet.
 */
#include "editors/compare/differences_view.h"

#include "editors/compare/compare_view.h"
#include "editors/editor_window.h"
#include "editors/record_list_box.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>

namespace tavrel::editors {
namespace {

// Item data roles on column 0 of each row: the field's own name, since the shown text may be a
// heading instead, and whether its original can be taken. refresh writes both and the button
// handlers read them.
constexpr int kFieldRole = Qt::UserRole;
constexpr int kTakeableRole = Qt::UserRole + 1;

// The access keys the controls of `window` use, in small letters.
QString usedAccessKeys(const QWidget* window) {
    QString used;
    // Captures the character after an ampersand unless that character is itself an ampersand, so
    // "&Open" yields "o".
    static const QRegularExpression mark(QStringLiteral("&([^&])"));
    auto add = [&](const QString& text) {
        for (const QRegularExpressionMatch& m : mark.globalMatch(text)) used += m.captured(1).toLower();
    };
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) add(b->text());
    // Labels count only when they have a buddy, since a label's key does nothing in Qt without
    // one.
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy()) add(l->text());
    for (const QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
    return used;
}

}  // namespace

// Scans the caption left to right and marks the first letter whose small form is not used yet.
// With "d" and "i" taken, "Differences" becomes "Di&fferences". If every letter is taken, the
// caption comes back unmarked. Keys are read from the window at the time of the call, so only
// controls already inside it are avoided.
QString withFreeAccessKey(const QWidget* window, const QString& caption) {
    const QString used = usedAccessKeys(window);
    for (int i = 0; i < caption.size(); ++i)
        if (caption[i].isLetter() && !used.contains(caption[i].toLower())) return QString(caption).insert(i, QLatin1Char('&'));
    return caption;
}

// With tabs, the view becomes a page. Otherwise it goes into a DifferencesWindow whose parent is
// the editor window, opened either by an existing "DifferencesButton" or by a new button after
// buttonAfter. With neither, the dialog is still made and its view returned, but nothing opens it.
DifferencesView* DifferencesView::attach(CompareView* compare, QTabWidget* tabs, QWidget* buttonAfter) {
    EditorWindow* window = compare->window();
    if (tabs) {
        auto* view = new DifferencesView(compare, tabs);
        // Defaults to the end. The first tab titled "Used by", "Bytes" or "Table" moves the page
        // in front of it, so tabs [General, Bytes, Table] put Differences at index 1.
        int at = tabs->count();
        for (int i = 0; i < tabs->count(); ++i) {
            const QString t = tabs->tabText(i);
            if (t == QStringLiteral("Used by") || t == QStringLiteral("Bytes") || t == QStringLiteral("Table")) {
                at = i;
                break;
            }
        }
        tabs->insertTab(at, view, QStringLiteral("Differences"));
        return view;
    }
    auto* dialog = new DifferencesWindow(compare, window);
    // A window of several lists (the customiser) has one button: it opens the
    // differences of the list in sight.
    if (auto* button = window->findChild<QPushButton*>(QStringLiteral("DifferencesButton"))) {
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, compare] {
            // Does nothing unless this compare's list exists and is visible, so of the several
            // lists that share the one button, only the one in sight opens its window.
            if (!compare->list() || !compare->list()->isVisible()) return;
            dialog->view()->refresh();
            dialog->show();
            dialog->raise();
        });
        // Kept as a dynamic property so that refresh can find the button and enable it only while
        // comparing.
        dialog->view()->setProperty("differencesButton", QVariant::fromValue<QObject*>(button));
        return dialog->view();
    }
    if (buttonAfter) {
        auto* button = new QPushButton(withFreeAccessKey(window, QStringLiteral("Differences")), buttonAfter->parentWidget());
        button->setObjectName(QStringLiteral("DifferencesButton"));
        button->setToolTip(QStringLiteral("What differs from the set compared with, field by field"));
        // Walks up from buttonAfter's parent until an ancestor's layout tree holds buttonAfter in
        // a box layout. If none does, the button keeps its parent but sits in no layout.
        for (QWidget* w = buttonAfter->parentWidget(); w; w = w->parentWidget()) {
            auto* row = qobject_cast<QBoxLayout*>(w->layout());
            int i = -1;
            // Searches nested layouts recursively. On success, i holds buttonAfter's index in the
            // returned box, so the new button is inserted right after it.
            std::function<QBoxLayout*(QLayout*)> find = [&](QLayout* l) -> QBoxLayout* {
                if (!l) return nullptr;
                if (auto* b = qobject_cast<QBoxLayout*>(l); b && (i = b->indexOf(buttonAfter)) >= 0) return b;
                for (int k = 0; k < l->count(); ++k)
                    if (QBoxLayout* f = find(l->itemAt(k)->layout())) return f;
                return nullptr;
            };
            if ((row = find(w->layout()))) {
                row->insertWidget(i + 1, button);
                break;
            }
        }
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, compare] {
            // Here a compare without any list still opens the window; only a list that exists but
            // is hidden stops it.
            if (compare->list() && !compare->list()->isVisible()) return;
            dialog->view()->refresh();
            dialog->show();
            dialog->raise();
        });
        // The button works only while comparing (refresh() says so).
        button->setEnabled(compare->comparing());
        dialog->view()->setProperty("differencesButton", QVariant::fromValue<QObject*>(button));
    }
    return dialog->view();
}

// Stacks the state label, a three-column tree, the uncovered-bytes label and a row with the two
// take buttons. Extended selection lets several fields be taken in one step, and every selection
// change re-checks which buttons are enabled.
DifferencesView::DifferencesView(CompareView* compare, QWidget* parent) : QWidget(parent), compare_(compare) {
    setObjectName(QStringLiteral("DifferencesPage"));
    auto* layout = new QVBoxLayout(this);
    StateLabel = new QLabel(this);
    StateLabel->setObjectName(QStringLiteral("DifferencesState"));
    StateLabel->setWordWrap(true);
    DifferencesList = new QTreeWidget(this);
    DifferencesList->setObjectName(QStringLiteral("DifferencesList"));
    DifferencesList->setAccessibleName(QStringLiteral("Differences"));
    DifferencesList->setColumnCount(3);
    DifferencesList->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("This value"), QStringLiteral("Original")});
    DifferencesList->setRootIsDecorated(false);
    DifferencesList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DifferencesList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    UncoveredLabel = new QLabel(this);
    UncoveredLabel->setObjectName(QStringLiteral("UncoveredLabel"));
    EditorWindow* window = compare->window();
    TakeOriginalButton = new QPushButton(withFreeAccessKey(window, QStringLiteral("Take Original")), this);
    TakeOriginalButton->setObjectName(QStringLiteral("TakeOriginalButton"));
    TakeOriginalRecordButton = new QPushButton(QStringLiteral("Take Original Record"), this);
    TakeOriginalRecordButton->setObjectName(QStringLiteral("TakeOriginalRecordButton"));
    TakeOriginalRecordButton->setText(withFreeAccessKey(window, QStringLiteral("Take Original Record")));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TakeOriginalButton);
    buttons->addWidget(TakeOriginalRecordButton);
    buttons->addStretch(1);
    layout->addWidget(StateLabel);
    layout->addWidget(DifferencesList, 1);
    layout->addWidget(UncoveredLabel);
    layout->addLayout(buttons);
    connect(TakeOriginalButton, &QPushButton::clicked, this, &DifferencesView::takeSelected);
    connect(TakeOriginalRecordButton, &QPushButton::clicked, this, &DifferencesView::takeRecord);
    connect(DifferencesList, &QTreeWidget::itemSelectionChanged, this, &DifferencesView::updateButtons);
}

// Clears the tree and the uncovered count first. It stops early with only a state message when
// nothing is compared or shown() returns 0, meaning no record is shown. updateButtons runs on
// every path, so the take buttons never stay enabled over an emptied tree.
void DifferencesView::refresh() {
    if (auto* button = qobject_cast<QWidget*>(property("differencesButton").value<QObject*>()))
        button->setEnabled(compare_->comparing());
    DifferencesList->clear();
    UncoveredLabel->clear();
    if (!compare_->comparing()) {
        StateLabel->setText(QStringLiteral("Nothing is compared: choose a set under Compare."));
        updateButtons();
        return;
    }
    const int index = compare_->shown();
    if (!index) {
        StateLabel->setText(QStringLiteral("Pick a record to see what differs from the set compared with."));
        updateButtons();
        return;
    }
    const RecordDifferences& diff = compare_->differencesOf(index);
    const QString name = compare_->recordName();
    // A missing record decides the message before the differs() test.
    if (diff.missing)
        StateLabel->setText(QStringLiteral("%1 is not in the set compared with: every field differs.").arg(name));
    else if (!diff.differs())
        StateLabel->setText(QStringLiteral("%1 is as in the set compared with.").arg(name));
    else
        StateLabel->setText(QStringLiteral("%1 differs from the set compared with:").arg(name));
    for (const FieldDifference& d : diff.fields) {
        const QString heading = compare_->headingOf(d);
        auto* item = new QTreeWidgetItem(DifferencesList);
        // The row shows the window's heading for the field where there is one, else the raw name.
        // The raw name always goes into kFieldRole and the tooltip.
        item->setText(0, heading.isEmpty() ? QString::fromStdString(d.field) : heading);
        item->setText(1, d.value);
        item->setText(2, d.missing ? QStringLiteral("(no record)") : d.original);
        item->setData(0, kFieldRole, QString::fromStdString(d.field));
        // Whether the window has a heading for the field is passed on, matching the tooltip's case
        // that no box of this window edits it.
        const bool takeable = compare_->takeable(d, !heading.isEmpty());
        item->setData(0, kTakeableRole, takeable);
        QString tip = QString::fromStdString(d.field);
        // The reason added to the tooltip follows a fixed order: read-only first, then missing
        // record, then not takeable. A takeable field's tooltip is its name alone.
        if (d.readOnly) tip += QStringLiteral(": this editor only reads it and never writes it, so its original is not taken");
        else if (d.missing) tip += QStringLiteral(": the set compared with has no such record");
        else if (!takeable) tip += QStringLiteral(": no box of this window edits it, so its original is not taken here");
        for (int c = 0; c < 3; ++c) item->setToolTip(c, tip);
        // Untakeable rows are greyed in the field column only. They can still be selected, but
        // both take actions skip them.
        if (!takeable) item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    // Shown on every compared record, including missing or equal ones.
    UncoveredLabel->setText(QStringLiteral("Differing bytes no field covers: %1").arg(diff.uncoveredBytes));
    updateButtons();
}

// TakeOriginalButton needs at least one selected takeable row; TakeOriginalRecordButton needs any
// takeable row at all.
void DifferencesView::updateButtons() {
    bool anyTakeable = false, selectedTakeable = false;
    for (int i = 0; i < DifferencesList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = DifferencesList->topLevelItem(i);
        const bool takeable = item->data(0, kTakeableRole).toBool();
        anyTakeable = anyTakeable || takeable;
        selectedTakeable = selectedTakeable || (takeable && item->isSelected());
    }
    TakeOriginalButton->setEnabled(selectedTakeable);
    TakeOriginalRecordButton->setEnabled(anyTakeable);
}

// Gathers the field names of the selected takeable rows. Their shown texts, without repeats, name
// the step, e.g. "Take original A, B of X". If no selected row qualifies, CompareView is not
// called.
void DifferencesView::takeSelected() {
    std::vector<std::string> fields;
    QStringList headings;
    for (const QTreeWidgetItem* item : DifferencesList->selectedItems())
        if (item->data(0, kTakeableRole).toBool()) {
            fields.push_back(item->data(0, kFieldRole).toString().toStdString());
            if (!headings.contains(item->text(0))) headings << item->text(0);
        }
    if (fields.empty()) return;
    compare_->takeOriginal(fields, QStringLiteral("Take original %1 of %2").arg(headings.join(QStringLiteral(", ")), compare_->recordName()));
}

// Takes every takeable row whatever the selection, in one takeOriginal call.
void DifferencesView::takeRecord() {
    std::vector<std::string> fields;
    for (int i = 0; i < DifferencesList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = DifferencesList->topLevelItem(i);
        if (item->data(0, kTakeableRole).toBool()) fields.push_back(item->data(0, kFieldRole).toString().toStdString());
    }
    if (fields.empty()) return;
    compare_->takeOriginal(fields, QStringLiteral("Take original of %1").arg(compare_->recordName()));
}

// The dialog creates its own view for compare; 520×360 is only the starting size.
DifferencesWindow::DifferencesWindow(CompareView* compare, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DifferencesWindow"));
    setWindowTitle(QStringLiteral("Differences"));
    auto* layout = new QVBoxLayout(this);
    view_ = new DifferencesView(compare, this);
    layout->addWidget(view_);
    resize(520, 360);
}

}  // namespace tavrel::editors
