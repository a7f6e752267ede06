/*
 * Marks, in one editor window, the records that differ from the shared ReferenceSet and those
 * changed since the last read or save. Each view registers in a static list, so of() can find a
 * window's views. It keeps two flag vectors, differs_ and unsaved_, where record 1 is at position
 * 0, plus a lazily filled cache of field differences. Document notices drive refreshUnsaved and
 * refreshRecords or refreshChanged, and ReferenceSet::changed drives refreshAll. Each path ends in
 * refreshShown, which tints the bound boxes lying inside a differing field and refreshes the
 * Differences view. A view also adds a "Changed only" filter, takes originals back through the
 * document's action, and steps between differing records.
 */
#include "editors/compare/compare_view.h"

#include "app/variables.h"
#include "editors/compare/differences_view.h"
#include "editors/compare/reference_set.h"
#include "editors/editor_window.h"
#include "editors/record_list_box.h"
#include "editors/record_table.h"
#include "fields/qt/numeric_field.h"
#include "formats/files.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QTabWidget>
#include <QUndoStack>

namespace tavrel::editors {
namespace {

// The comparisons of each window, in the order made.
std::vector<CompareView*>& allViews() {
    // A view is added by its constructor and removed by its destructor, so the list holds only
    // live views.
    static std::vector<CompareView*> views;
    return views;
}

// The property under which a box keeps its own tooltip while the tooltip shows the original value
// instead.
const char* const kToolTipKept = "compareToolTipKept";

// The controls to tint: the box itself (a check box's whole area).
void tintControl(QWidget* w, bool on) {
    // The tint goes into Base, Button and Window so that edits, lists and buttons all show it;
    // buttons also need autoFillBackground to paint Window. Turning the tint off sets a default
    // QPalette rather than restoring an earlier one.
    QPalette p = w->palette();
    if (on) {
        p.setColor(QPalette::Base, CompareView::tint());
        p.setColor(QPalette::Button, CompareView::tint());
        p.setColor(QPalette::Window, CompareView::tint());
        w->setPalette(p);
        if (qobject_cast<QAbstractButton*>(w)) w->setAutoFillBackground(true);
    } else {
        w->setPalette(QPalette());
        if (qobject_cast<QAbstractButton*>(w)) w->setAutoFillBackground(false);
    }
}

}  // namespace

// Numbers are turned into their text forms. Text passes through fromGameText with trailing spaces
// cut, so "Sword   " shows as "Sword".
QString comparedText(const tavrel::FieldValue& v) {
    switch (v.type) {
    case ValueType::Integer: return QString::number(v.integer);
    case ValueType::Float: return QString::fromStdString(fields::toText(v.real));
    case ValueType::Money: return QString::fromStdString(fields::toText(Money64{v.integer}));
    case ValueType::Text: break;
    }
    QString t = fields::fromGameText(v.text);
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    return t;
}

QColor CompareView::tint() { return QColor(255, 226, 160); }

// Registers first, so of() finds the view during the setup below, and places the "Changed only"
// box before the Differences view is attached. keepSaved and refreshAll at the end set the first
// marks.
CompareView::CompareView(EditorWindow* window, Setup setup) : QObject(window), window_(window), setup_(std::move(setup)) {
    allViews().push_back(this);
    placeChangedOnly();
    differences_ = DifferencesView::attach(this, setup_.tabs, setup_.buttonAfter);

    ReferenceSet& set = ReferenceSet::instance();
    connect(&set, &ReferenceSet::changed, this, &CompareView::refreshAll);
    // The marks follow the document's change notices: every step, undo, redo,
    // read and save, the records each changed; the reference is never read again.
    connect(window->document(), &EditorDocument::changed, this, [this](const DocumentChange& c) {
        using Cause = DocumentChange::Cause;
        // A read replaces the window's data, so the saved state is taken again and every mark is
        // redone.
        if (c.cause == Cause::Read) {
            keepSaved();
            refreshAll();
            return;
        }
        if (c.cause == Cause::Save) {
            // On a save the table is read again before keepSaved clears the unsaved marks. The
            // notice then goes on to refresh the differences, but skips refreshUnsaved, since
            // nothing is unsaved any more.
            table().reread();  // the window's file as now saved
            keepSaved();
        }
        // A view may ignore notices that do not concern its table.
        if (setup_.concerns && !setup_.concerns(c)) return;
        if (c.cause != Cause::Save) refreshUnsaved(c);
        // A change to everything recounts every record; otherwise only the records named in the
        // notice are recounted.
        if (c.everything) {
            refreshChanged();
            return;
        }
        std::vector<int> records;
        records.reserve(c.records.size());
        for (const RecordChange& r : c.records) records.push_back(r.record);
        refreshRecords(records);
    });
    if (setup_.list)
        connect(setup_.list, &RecordListBox::picked, this, [this] {
            refreshShown();
            // The record shown before leaves a list of the changed records when it is as the original.
            if (changedOnly_ && changedOnly_->isChecked()) applyChangedOnly();
        });
    if (setup_.tablePage) {
        RecordTableModel* model = setup_.tablePage->model();
        // Rows count from 0 and records from 1, so row 4 is record 5. Column 0 takes a bold font
        // for a differing record and an italic font for an unsaved one, and is tinted when the
        // record differs.
        model->setMarks([this, model](int row, int column, int role) -> QVariant {
            const int index = row + 1;
            if (column == 0 && role == Qt::FontRole) {
                // Bold: differs from the reference; italic: changed since read or saved.
                const bool bold = differs(index);
                const bool italic = unsaved(index);
                if (!bold && !italic) return {};
                QFont f;
                f.setBold(bold);
                f.setItalic(italic);
                return f;
            }
            // Cells of records that match the reference get no mark.
            if (!differs(index)) return {};
            if (column == 0) return role == Qt::BackgroundRole ? QVariant(tint()) : QVariant();
            const char* record = static_cast<const char*>(table().record(index));
            const char* at = static_cast<const char*>(model->address(row, column));
            if (!record || !at) return {};
            // A cell is marked when its byte offset in the record lies within a differing field's
            // [offset, offset + size); a field at offset 12 of size 4 covers a cell at 14 but not
            // one at 16.
            const std::ptrdiff_t offset = at - record;
            bool differing = false;
            for (const FieldDifference& d : differencesOf(index).fields)
                if (offset >= d.offset && offset < d.offset + std::ptrdiff_t(d.size)) differing = true;
            if (!differing) return {};
            if (role == Qt::BackgroundRole) return tint();
            if (role == Qt::ToolTipRole) {
                QString original = QStringLiteral("(none)");
                // The tooltip shows the cell's display text as read inside table().withOriginal
                // for this record, or "(none)" when nothing is read there.
                table().withOriginal(index, [&] { original = model->data(model->index(row, column), Qt::DisplayRole).toString(); });
                return QStringLiteral("Original: ") + original;
            }
            return {};
        });
    }
    keepSaved();
    refreshAll();
}

CompareView::~CompareView() { std::erase(allViews(), this); }

QCheckBox* CompareView::changedOnly() const { return changedOnly_; }
DifferencesView* CompareView::differences() const { return differences_; }

std::vector<CompareView*> CompareView::of(const QWidget* window) {
    std::vector<CompareView*> out;
    for (CompareView* v : allViews())
        if (v->window_ == window) out.push_back(v);
    return out;
}

// False with no active set or when the window's table is unavailable. A set read as another game
// compares nothing, and for Game II the sub-version must match too.
bool CompareView::comparing() const {
    const ReferenceSet& set = ReferenceSet::instance();
    if (!set.active() || !setup_.table->available()) return false;
    // A set read as another version than the one in use compares nothing.
    const app::Variables& v = app::variables();
    const GameVersion& r = set.tables()->version;
    return r.game == v.GameVersion && (r.isGameI() || r.gameIIVersion == v.GameIIVersion);
}

bool CompareView::differs(int index) const {
    // Indexes outside 1..size, including 0 for no record, count as not differing.
    return index >= 1 && index <= int(differs_.size()) && differs_[std::size_t(index - 1)];
}

// Gives a static empty result when not comparing or when the index is out of range. The cache
// grows to the record count and each record's differences are computed on first request.
// refreshAll and refreshChanged clear the cache, and refreshRecords resets single entries, so a
// returned reference lasts only until then.
const RecordDifferences& CompareView::differencesOf(int index) const {
    static const RecordDifferences none;
    if (!comparing() || index < 1 || index > table().count()) return none;
    if (cache_.size() < std::size_t(table().count())) cache_.resize(std::size_t(table().count()));
    std::unique_ptr<RecordDifferences>& c = cache_[std::size_t(index - 1)];
    if (!c) c = std::make_unique<RecordDifferences>(table().differences(index));
    return *c;
}

// A missing item, such as the row -1 for a record that is not in the list, is ignored.
void CompareView::markEntry(int row, bool differs) {
    QListWidgetItem* item = setup_.list->item(row);
    if (!item) return;
    QFont f = item->font();
    f.setBold(differs);
    item->setFont(f);
    item->setBackground(differs ? QBrush(tint()) : QBrush());
}

bool CompareView::unsaved(int index) const {
    return index >= 1 && index <= int(unsaved_.size()) && unsaved_[std::size_t(index - 1)];
}

// The table takes its current state as saved, every unsaved flag is cleared and the list's italics
// are removed, and the table page is told to repaint its marks.
void CompareView::keepSaved() {
    table().keepSaved();
    unsaved_.assign(std::size_t(table().count()), 0);
    if (setup_.list)
        for (int row = 0; row < setup_.list->count(); ++row) markUnsavedEntry(row, false);
    if (setup_.tablePage) setup_.tablePage->model()->marksChanged();
}

// Walks every record when the notice covers everything or the record count no longer matches
// unsaved_; 100 flags against 101 records forces the full walk. Otherwise only the named records
// are rechecked. The table page repaints only when some flag flipped.
void CompareView::refreshUnsaved(const DocumentChange& c) {
    const int n = table().count();
    const bool all = c.everything || unsaved_.size() != std::size_t(n);
    unsaved_.resize(std::size_t(n), 0);
    bool flipped = false;
    auto update = [&](int index) {
        if (index < 1 || index > n) return;
        const char u = table().unsaved(index);
        char& was = unsaved_[std::size_t(index - 1)];
        flipped = flipped || u != was;
        was = u;
    };
    if (all)
        for (int index = 1; index <= n; ++index) update(index);
    else
        for (const RecordChange& r : c.records) update(r.record);
    if (setup_.list) {
        // Many records at once (a formula over a column) are marked by one walk
        // of the list, which may also have been filled again; a few by their entries.
        if (all || c.records.size() > 32) {
            for (int row = 0; row < setup_.list->count(); ++row) markUnsavedEntry(row, unsaved(setup_.list->recordAt(row)));
        } else {
            for (const RecordChange& r : c.records)
                if (r.record >= 1 && r.record <= n) markUnsavedEntry(setup_.list->rowOf(r.record), unsaved(r.record));
        }
    }
    if (flipped && setup_.tablePage) setup_.tablePage->model()->marksChanged();
}

// Leaves the item alone when its italic state already matches.
void CompareView::markUnsavedEntry(int row, bool unsaved) {
    QListWidgetItem* item = setup_.list->item(row);
    if (!item) return;
    QFont f = item->font();
    if (f.italic() == unsaved) return;
    f.setItalic(unsaved);
    item->setFont(f);
}

// Resets differs_ to zeros, or to nothing when not comparing, and unmarks every list entry.
// refreshChanged then compares against those zeros, so each differing record is marked afresh. The
// check box is usable only while comparing.
void CompareView::refreshAll() {
    table().reread();
    differs_.assign(std::size_t(comparing() ? table().count() : 0), 0);
    cache_.clear();
    // Every entry's mark is set again: the list may have been filled again.
    if (setup_.list)
        for (int row = 0; row < setup_.list->count(); ++row) markEntry(row, false);
    refreshChanged();
    updateLabel();
    if (changedOnly_) changedOnly_->setEnabled(comparing());
}

// Recomputes every record's flag. A list row is remarked only when its flag changed, and the
// filter is reapplied only when some flag changed, so records that still match keep their place.
void CompareView::refreshChanged() {
    cache_.clear();
    const int n = comparing() ? table().count() : 0;
    std::vector<char> now(std::size_t(n), 0);
    for (int i = 1; i <= n; ++i) now[std::size_t(i - 1)] = table().differs(i);
    if (setup_.list)
        for (int row = 0; row < setup_.list->count(); ++row) {
            const int index = setup_.list->recordAt(row);
            const bool d = index >= 1 && index <= n && now[std::size_t(index - 1)];
            const bool was = index >= 1 && index <= int(differs_.size()) && differs_[std::size_t(index - 1)];
            if (d != was) markEntry(row, d);
        }
    const bool filterChanges = now != differs_;
    differs_ = std::move(now);
    if (filterChanges && changedOnly_ && changedOnly_->isChecked()) applyChangedOnly();
    if (setup_.tablePage) setup_.tablePage->model()->marksChanged();
    refreshShown();
}

void CompareView::refreshRecords(const std::vector<int>& indexes) {
    // When the flags no longer line up with the table, as when not comparing or when the record
    // count has changed, the whole table is recounted instead.
    if (!comparing() || differs_.size() != std::size_t(table().count())) {
        refreshChanged();
        return;
    }
    bool flipped = false;
    for (int index : indexes) {
        if (index < 1 || index > int(differs_.size())) continue;
        // A cache entry exists only if the cache has grown to that index.
        if (std::size_t(index) <= cache_.size()) cache_[std::size_t(index - 1)].reset();
        const char d = table().differs(index);
        char& was = differs_[std::size_t(index - 1)];
        if (d == was) continue;
        was = d;
        flipped = true;
        if (setup_.list) markEntry(setup_.list->rowOf(index), d);
    }
    if (flipped && changedOnly_ && changedOnly_->isChecked()) applyChangedOnly();
    if (setup_.tablePage) setup_.tablePage->model()->marksChanged();
    refreshShown();
}

void CompareView::refreshShown() {
    markBoxes();
    if (differences_) differences_->refresh();
}

// Gives a function that yields the bound field's current address, from whichever of the three
// kinds of binding is set; other bindings give an empty function.
std::function<const void*()> CompareView::addressOf(const FieldBinding& b) {
    if (b.numeric) return b.numeric->rule().target().address;
    if (b.choice) return b.choice->address;
    if (b.check) return b.check->address;
    return {};
}

// Only bindings that have a control and an address can be tied to a record's bytes.
std::vector<const FieldBinding*> CompareView::recordBindings() const {
    std::vector<const FieldBinding*> out;
    for (const FieldBinding& b : window_->document()->bindings())
        if (b.control && addressOf(b)) out.push_back(&b);
    return out;
}

// Reads the original inside withOriginal. For a number it takes the rule's shown text and flags
// outside when that value is beyond the rule's limits. For a choice it takes the matching entry's
// text, else the bare number flagged outside. For a check box it gives "checked" or "not checked".
// It stays "(none)" when there is no value.
QString CompareView::originalText(const FieldBinding& b, int index, bool& outside) const {
    outside = false;
    QString text = QStringLiteral("(none)");
    table().withOriginal(index, [&] {
        if (b.numeric) {
            const fields::NumericFieldRule& rule = b.numeric->rule();
            text = QString::fromStdString(rule.show().text);
            const fields::Limits limits = rule.limits();
            if (const std::optional<fields::Decimal> v = fields::Decimal::read(text.toStdString()))
                outside = (limits.min && *v < *limits.min) || (limits.max && *v > *limits.max);
        } else if (b.choice) {
            const std::optional<int> v = b.choice->value ? b.choice->value() : std::nullopt;
            if (!v) return;
            text = QString::number(*v);
            bool listed = false;
            for (const auto& [entry, value] : b.choice->entries())
                if (value == *v) {
                    text = entry;
                    listed = true;
                    break;
                }
            outside = !listed;
        } else if (b.check) {
            const std::optional<bool> v = b.check->value ? b.check->value() : std::nullopt;
            if (v) text = *v ? QStringLiteral("checked") : QStringLiteral("not checked");
        }
    });
    return text;
}

// Marks nothing unless the shown record differs. Each binding whose address lies inside that
// record's bytes collects every differing field covering its offset; addresses outside the record
// are skipped. The view's own boxes are then added with their fields as given.
std::vector<CompareView::BoxMark> CompareView::boxMarks() const {
    std::vector<BoxMark> out;
    const int index = setup_.shown ? setup_.shown() : 0;
    if (!comparing() || !differs(index)) return out;
    const char* record = static_cast<const char*>(table().record(index));
    if (!record) return out;
    const RecordDifferences& diff = differencesOf(index);
    for (const FieldBinding* b : recordBindings()) {
        const char* at = static_cast<const char*>(addressOf(*b)());
        if (!at || at < record || at >= record + table().recordSize()) continue;
        const std::ptrdiff_t offset = at - record;
        std::vector<std::string> fields;
        for (const FieldDifference& d : diff.fields)
            if (offset >= d.offset && offset < d.offset + std::ptrdiff_t(d.size)) fields.push_back(d.field);
        if (fields.empty()) continue;
        BoxMark m{b->control, b->words.isEmpty() ? EditorDocument::fieldName(b->control) : b->words, {}, false,
                  std::move(fields)};
        m.original = originalText(*b, index, m.outsideBounds);
        out.push_back(std::move(m));
    }
    if (setup_.ownBoxes)
        for (const Setup::OwnBox& own : setup_.ownBoxes(index, diff))
            out.push_back(BoxMark{own.control, own.heading, own.original, false, {own.field}});
    return out;
}

// The view's own boxes are searched first, by field name, and then the bindings whose address
// falls within the field. An empty heading means none matched.
QString CompareView::headingOf(const FieldDifference& field) const {
    const int index = setup_.shown ? setup_.shown() : 0;
    if (setup_.ownBoxes)
        for (const Setup::OwnBox& own : setup_.ownBoxes(index, differencesOf(index)))
            if (own.field == field.field) return own.heading;
    const char* record = static_cast<const char*>(table().record(index));
    if (!record) return {};
    for (const FieldBinding* b : recordBindings()) {
        const char* at = static_cast<const char*>(addressOf(*b)());
        if (at && at - record >= field.offset && at - record < field.offset + std::ptrdiff_t(field.size))
            return b->words.isEmpty() ? EditorDocument::fieldName(b->control) : b->words;
    }
    return {};
}

// Gives each marked box back its kept tooltip and its default palette; QPointer skips boxes
// deleted since they were marked.
void CompareView::clearBoxMarks() {
    for (const QPointer<QWidget>& w : marked_) {
        if (!w) continue;
        tintControl(w, false);
        w->setToolTip(w->property(kToolTipKept).toString());
    }
    marked_.clear();
}

void CompareView::markBoxes() {
    clearBoxMarks();
    for (const BoxMark& m : boxMarks()) {
        QWidget* w = m.control;
        // The box's own tooltip is kept only the first time. On later passes the property already
        // exists, so an "Original:" tooltip is never stored as the box's own.
        if (!w->property(kToolTipKept).isValid()) w->setProperty(kToolTipKept, w->toolTip());
        tintControl(w, true);
        QString tip = QStringLiteral("Original: ") + m.original;
        if (m.outsideBounds) tip += QStringLiteral(" (outside this box's bounds: Take Original takes it as it is)");
        w->setToolTip(tip);
        marked_.push_back(w);
    }
}

// Hidden while no set is active. Otherwise it names the set, plus the first file that one of the
// window's views needs but the set lacks.
void CompareView::updateLabel() {
    QLabel* label = window_->CompareLabel;
    if (!label) return;
    const ReferenceSet& set = ReferenceSet::instance();
    if (!set.active()) {
        label->setVisible(false);
        label->clear();
        return;
    }
    QString missing;
    for (CompareView* v : of(window_))
        if (!v->table().available() && missing.isEmpty())
            missing = QString::fromStdString(dataFileName(v->table().file()));
    const QString text = missing.isEmpty()
                             ? QStringLiteral("Compared with: %1").arg(set.name())
                             : QStringLiteral("Compared with: %1 (%2 is not in it)").arg(set.name(), missing);
    label->setToolTip(text);
    label->setText(text);
    label->setVisible(true);
}

// Does nothing without a list. A holder replaces the filter box, or the list when there is none,
// in the nearest ancestor layout that holds it. The check box sits to the right of the filter box,
// or above the list, and follows it in tab order. It stays disabled until refreshAll finds the
// view comparing.
void CompareView::placeChangedOnly() {
    if (!setup_.list) return;
    changedOnly_ = new QCheckBox(QStringLiteral("Changed only"));
    changedOnly_->setObjectName(setup_.changedOnlyName);
    changedOnly_->setToolTip(QStringLiteral("Only the records that differ from the set compared with"));
    QWidget* beside = setup_.list->filterBox();
    QWidget* from = beside ? beside : static_cast<QWidget*>(setup_.list);
    QWidget* parent = from->parentWidget();
    auto* holder = new QWidget(parent);
    holder->setObjectName(setup_.changedOnlyName + QStringLiteral("Row"));
    QBoxLayout* row = beside ? static_cast<QBoxLayout*>(new QHBoxLayout(holder)) : new QVBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    QLayoutItem* replaced = nullptr;
    // The search starts at the parent's layout and climbs until some layout takes the widget;
    // replaceWidget returns the old layout item, which is then deleted.
    for (QWidget* w = parent; w && !replaced; w = w->parentWidget())
        if (w->layout()) replaced = w->layout()->replaceWidget(from, holder);
    delete replaced;
    if (beside) {
        row->addWidget(from, 1);
        row->addWidget(changedOnly_);
        QWidget::setTabOrder(from, changedOnly_);
        QWidget::setTabOrder(changedOnly_, setup_.list);
    } else {
        row->addWidget(changedOnly_);
        row->addWidget(from, 1);
        QWidget::setTabOrder(changedOnly_, setup_.list);
    }
    changedOnly_->setEnabled(false);
    connect(changedOnly_, &QCheckBox::toggled, this, &CompareView::applyChangedOnly);
}

// When unchecked the rule is an empty function, which is passed to both the list and the table
// page alike.
void CompareView::applyChangedOnly() {
    const bool only = changedOnly_ && changedOnly_->isChecked();
    std::function<bool(int)> rule;
    // The record shown stays while it is shown, whatever an edit made of it.
    if (only) rule = [this](int index) { return differs(index) || index == shown(); };
    if (setup_.list) setup_.list->setRecordRule(rule);
    if (setup_.tablePage) setup_.tablePage->proxy()->setRecordRule(rule);
}

QString CompareView::recordName() const {
    const EditorDocument::View& v = window_->document()->view();
    const int index = setup_.shown ? setup_.shown() : 0;
    if (v.name) {
        EditPlace place = v.place ? v.place() : EditPlace{};
        place.record = index;
        return v.name(place);
    }
    return {};
}

// Refuses when not comparing, when no record is shown or when no fields are named. The focused
// number box is committed first, so text still being typed is stored before the original
// overwrites it. After the action the current place is shown again, so the boxes display the
// values taken.
bool CompareView::takeOriginal(const std::vector<std::string>& fields, const QString& caption) {
    const int index = setup_.shown ? setup_.shown() : 0;
    if (!comparing() || !index || fields.empty()) return false;
    EditorDocument* doc = window_->document();
    fields::NumericField::commitFocused();
    const bool done = doc->action(caption, [&] {
        if (setup_.take) setup_.take(index, fields);
        else table().takeOriginal(index, fields);
    });
    if (done && doc->view().show && doc->view().place) doc->view().show(doc->view().place());
    return done;
}

// Walks the list's rows, or records by index when there is no list. With no current row, a forward
// search starts before row 0 and a backward one after the last row, so with 10 rows a step of -1
// first tries row 9. At most n rows are tried.
bool CompareView::goToDifference(int step) {
    if (!comparing()) return false;
    RecordListBox* list = setup_.list;
    if (!list && !setup_.pick) return false;
    // The records in the list's order, or by index.
    const int n = list ? list->count() : table().count();
    if (n == 0) return false;
    auto recordAt = [&](int row) { return list ? list->recordAt(row) : row + 1; };
    int current = -1;
    if (list) current = list->currentRow();
    else if (const int s = shown(); s >= 1) current = s - 1;
    int row = current < 0 ? (step > 0 ? -1 : n) : current;
    for (int k = 0; k < n; ++k) {
        row += step;
        if (row < 0 || row >= n) return false;  // no wrapping: the ends are where the list ends
        const int index = recordAt(row);
        if (!differs(index)) continue;
        if (list) {
            list->showRecord(index);
            // The signal is emitted by hand so that the picked handlers, refreshShown among them,
            // run as they do for a user's choice.
            emit list->picked(index);
        } else {
            setup_.pick(index);
            refreshShown();
        }
        // The first differing box, on its page; else the Differences page.
        QWidget* target = nullptr;
        // The first enabled marked box becomes the target, so the focus never lands on a locked
        // control.
        for (const BoxMark& m : boxMarks())
            if (m.control->isEnabled()) {
                target = m.control;
                break;
            }
        if (setup_.tabs) {
            for (int t = 0; t < setup_.tabs->count(); ++t) {
                QWidget* page = setup_.tabs->widget(t);
                // The tab switched to is the one holding the target box, or the Differences page
                // when no box is marked.
                if ((target && page->isAncestorOf(target)) || (!target && differences_ && page == differences_)) {
                    setup_.tabs->setCurrentIndex(t);
                    break;
                }
            }
        }
        if (target) target->setFocus(Qt::OtherFocusReason);
        else if (list) list->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

}  // namespace tavrel::editors
