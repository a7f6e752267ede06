/*
 * Keeps the editor's undo history: each user edit or action becomes one step on a QUndoStack,
 * described by patches, and every change is announced as a DocumentChange naming the records and
 * boxes it touched. Edits pass through record(), which runs the change while recording, collects
 * FieldPatches from the box targets wrapped by noted(), and checks the view's watches. Steps from
 * one box at one place merge while that box keeps focus. Undo and redo come back through apply()
 * with applying_ set, so stores made by patches never record new steps. The bind methods tie
 * numeric, choice and check boxes into this path, and the event filter sends Ctrl+Z and Ctrl+Y
 * either to a box's uncommitted typing or to the stack.
 */
#include "editors/editor_document.h"

#include "editors/choice_list.h"
#include "editors/record_filter.h"
#include "fields/qt/numeric_field.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUndoStack>

#include <algorithm>

namespace tavrel::editors {
namespace {

// A field stored through a numeric box's target. The target stores into the
// record current when it runs: the patch makes the place of the store current
// around each of its stores, so that it never writes the record shown instead
// (a paste into the Table stores into rows other than the one shown).
class FieldPatch final : public Patch {
public:
    FieldPatch(const EditorDocument* document, EditPlace place, const QWidget* control,
               std::shared_ptr<const fields::Target> target, fields::FieldValue before, fields::FieldValue after)
        : document_(document),
          place_(place),
          control_(control),
          target_(std::move(target)),
          before_(before),
          after_(after) {
        // The patch is filed under the record of the place where the store happened.
        setRecord(place.record);
    }
    void apply(bool after) override {
        if (!target_->set) return;
        const EditorDocument::View& v = document_->view();
        // With no place callback, the patch's own place counts as current, so no switch happens.
        const EditPlace back = v.place ? v.place() : place_;
        // It switches only when a select callback exists and another place is current: it selects
        // the patch's place, stores, then selects back, so the view ends where it began.
        const bool away = v.select && !(back == place_);
        if (away) v.select(place_);
        target_->set(after ? after_ : before_);
        if (away) v.select(back);
    }
    std::size_t size() const override { return sizeof(*this); }
    bool samePlace(const Patch& later) const override {
        const auto* p = dynamic_cast<const FieldPatch*>(&later);
        // Stores through the same target at the same place pair up, so repeated typing in one box
        // folds into one patch.
        return p && p->target_ == target_ && p->place_ == place_;
    }
    // Keeps its own before value and takes the later after value: typing 1, then 12, then 123
    // leaves before at the old value and after at 123.
    void takeAfter(Patch& later) override { after_ = static_cast<FieldPatch&>(later).after_; }
    // The values are compared byte for byte, so a merged patch whose after equals its before
    // counts as no change.
    bool unchanged() const override { return fields::sameBytes(before_, after_); }
    void note(DocumentChange& change) const override { change.add(place_.record, control_); }

private:
    const EditorDocument* document_;
    EditPlace place_;
    const QWidget* control_;
    std::shared_ptr<const fields::Target> target_;
    fields::FieldValue before_, after_;
};

}  // namespace

// --- change notices --------------------------------------------------------------------------

bool RecordChange::hasField(const QWidget* control) const {
    // allFields stands for every box of the record.
    return allFields || std::find(fields.begin(), fields.end(), control) != fields.end();
}

const RecordChange* DocumentChange::find(int record) const {
    // add keeps records sorted by record number, which is what lets this binary search work.
    const auto it = std::lower_bound(records.begin(), records.end(), record,
                                     [](const RecordChange& r, int n) { return r.record < n; });
    return it != records.end() && it->record == record ? &*it : nullptr;
}

bool DocumentChange::touches(int record, const QWidget* control) const {
    if (everything) return true;
    const RecordChange* r = find(record);
    return r && r->hasField(control);
}

void DocumentChange::add(int record, const QWidget* control) {
    // A record below 1 (no record, or the whole table) marks the notice as touching everything.
    if (record < 1) {
        everything = true;
        return;
    }
    auto it = std::lower_bound(records.begin(), records.end(), record,
                               [](const RecordChange& r, int n) { return r.record < n; });
    if (it == records.end() || it->record != record) it = records.insert(it, RecordChange{record, false, {}});
    if (it->allFields) return;
    // A null control widens the entry to all fields and drops its list, since hasField then
    // answers true anyway.
    if (!control) {
        it->allFields = true;
        it->fields.clear();
    } else if (std::find(it->fields.begin(), it->fields.end(), control) == it->fields.end()) {
        it->fields.push_back(control);
    }
}

void DocumentChange::merge(const DocumentChange& other) {
    everything = everything || other.everything;
    for (const RecordChange& r : other.records) {
        // Entries are re-added through add, so sorting and duplicate boxes are handled as for a
        // single notice.
        if (r.allFields) add(r.record);
        for (const QWidget* f : r.fields) add(r.record, f);
    }
}

// --- the step ----------------------------------------------------------------------------

class EditorDocument::Step final : public QUndoCommand {
public:
    Step(EditorDocument* document, const QString& text, EditPlace place, const QObject* key, bool continues,
         std::vector<std::unique_ptr<Patch>> patches)
        : QUndoCommand(text),
          document_(document),
          place_(place),
          key_(key),
          continues_(continues),
          patches_(std::move(patches)) {}

    // QUndoStack offers a step for merging only when both ids are equal and not -1, so steps
    // without a key never merge.
    int id() const override { return key_ ? 1 : -1; }

    bool mergeWith(const QUndoCommand* other) override {
        // The stack deletes `other` once it is merged: its patches may be taken.
        auto* later = const_cast<Step*>(static_cast<const Step*>(other));
        // Merging needs the later step to continue this one: same key, same place, and pushed
        // while the merge was still open.
        if (!later->continues_ || later->key_ != key_ || !(later->place_ == place_)) return false;
        bool same = patches_.size() == later->patches_.size();
        // Patches pair up only when both steps have the same count and each pair shares its place.
        for (std::size_t i = 0; same && i < patches_.size(); ++i) same = patches_[i]->samePlace(*later->patches_[i]);
        if (same) {
            for (std::size_t i = 0; i < patches_.size(); ++i) patches_[i]->takeAfter(*later->patches_[i]);
            bool unchanged = true;
            for (const auto& p : patches_) unchanged = unchanged && p->unchanged();
            // Edits that went back to the start are no step.
            setObsolete(unchanged);
        } else {
            // Otherwise the later patches join this step; they run in order on redo and in reverse
            // on undo, so this order matters.
            for (auto& p : later->patches_) patches_.push_back(std::move(p));
        }
        return true;
    }

    void redo() override {
        // QUndoStack::push calls redo at once; that first call is skipped.
        if (pushed_) {
            pushed_ = false;  // the change was made before the push
            return;
        }
        document_->apply(*this, true);
    }
    void undo() override { document_->apply(*this, false); }

    std::size_t size() const {
        // An estimate of the memory the step holds, summed by keptBytes.
        std::size_t n = sizeof(*this) + std::size_t(text().size()) * 2 * sizeof(QChar);
        for (const auto& p : patches_) n += p->size();
        return n;
    }

    EditorDocument* document_;
    EditPlace place_;
    const QObject* key_;
    bool continues_;
    bool pushed_ = true;
    std::vector<std::unique_ptr<Patch>> patches_;
};

// --- the document ----------------------------------------------------------------------------

EditorDocument::EditorDocument(QObject* parent) : QObject(parent), stack_(new QUndoStack(this)) {
    stack_->setObjectName(QStringLiteral("UndoStack"));
    // When focus leaves the box whose edits are merging, or any widget inside it, merging ends, so
    // returning to the box starts a new step.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (!mergeOpen_ || !old || !openGuard_) return;
        const auto* control = qobject_cast<const QWidget*>(openGuard_.data());
        if (old == control || (control && control->isAncestorOf(old))) mergeOpen_ = false;
    });
}

EditorDocument::~EditorDocument() = default;

bool EditorDocument::edit(const QString& field, const QObject* control, const std::function<void()>& change) {
    // A change made inside another recording, or while a step is undone or redone, runs directly
    // and makes no step of its own.
    if (recording_ || applying_) {
        change();
        return false;
    }
    QString text = field;
    // The caption names the shown record as the field followed by "of" and the view's name for it;
    // an empty name leaves the caption as the field alone.
    if (view_.place && view_.name) {
        const QString name = view_.name(view_.place());
        if (!name.isEmpty()) text += QStringLiteral(" of ") + name;
    }
    return record(text, control, currentWatches(), change);
}

Watches EditorDocument::currentWatches() const {
    // Watches the view gives without a record are tied to the shown record, which is 0 when there
    // is no place callback.
    Watches w = view_.current ? view_.current() : Watches{};
    const int shown = view_.place ? view_.place().record : 0;
    for (auto& one : w)
        if (one->record() == 0) one->setRecord(shown);
    return w;
}

bool EditorDocument::action(const QString& caption, const std::function<void()>& change) {
    if (recording_ || applying_) {
        change();
        return false;
    }
    return record(plainCaption(caption), nullptr, currentWatches(), change);
}

bool EditorDocument::action(const QString& caption, Watches watched, const std::function<void()>& change) {
    if (recording_ || applying_) {
        change();
        return false;
    }
    return record(plainCaption(caption), nullptr, std::move(watched), change);
}

bool EditorDocument::record(const QString& text, const QObject* key, Watches watched,
                            const std::function<void()>& change) {
    // The place is taken before the change runs, so a change that moves the view still files the
    // step where it began.
    const EditPlace place = view_.place ? view_.place() : EditPlace{};
    // pending_ fills from the noted targets' set calls while recording_ is true.
    pending_.clear();
    recording_ = true;
    change();
    recording_ = false;
    std::vector<std::unique_ptr<Patch>> stored = std::move(pending_);
    pending_.clear();

    // With watches, a change counts only if some watched record differs; without them, only if a
    // collected patch changed. When nothing differs, no step is made and false is returned.
    bool differs = false;
    for (const auto& w : watched) differs = differs || w->changed();
    if (watched.empty())
        for (const auto& p : stored) differs = differs || !p->unchanged();
    if (!differs) return false;

    // The fields stored through the boxes' targets are the step when they
    // explain every change; otherwise the step keeps what changed as a whole.
    bool explained = !stored.empty();
    // Undoes the collected patches in reverse; if every watch then reads unchanged, the patches
    // account for the whole change. They are re-applied before going on.
    if (explained && !watched.empty()) {
        for (auto p = stored.rbegin(); p != stored.rend(); ++p) (*p)->apply(false);
        for (const auto& w : watched) explained = explained && !w->changed();
        for (auto& p : stored) p->apply(true);
    }
    std::vector<std::unique_ptr<Patch>> patches;
    if (explained) {
        patches = std::move(stored);
    } else {
        // Otherwise each changed watch gives a patch of what it saw change, filed under the
        // watch's record when the patch has none.
        for (auto& w : watched) {
            if (!w->changed()) continue;
            std::unique_ptr<Patch> p = w->patch();
            if (p->record() == 0) p->setRecord(w->record());
            patches.push_back(std::move(p));
        }
    }
    DocumentChange notice;
    notice.cause = DocumentChange::Cause::Edit;
    notice.place = place;
    for (const auto& p : patches) p->note(notice);
    // The step may merge with the previous one only when the same key records again at the same
    // place while the merge is open.
    const bool continues = key && mergeOpen_ && openKey_ == key && openPlace_ == place;
    stack_->push(new Step(this, text, place, key, continues, std::move(patches)));
    // A keyless action closes the merge; openGuard_ goes null if the key object is destroyed,
    // which the focus handler checks.
    mergeOpen_ = key != nullptr;
    openKey_ = key;
    openGuard_ = const_cast<QObject*>(key);
    openPlace_ = place;
    notify(notice);
    return true;
}

fields::Target EditorDocument::noted(fields::Target target, const QWidget* control) {
    // The original target is shared by the get and set closures and by every FieldPatch made from
    // it.
    auto original = std::make_shared<const fields::Target>(std::move(target));
    fields::Target t;
    t.width = original->width;
    t.address = original->address;
    t.get = [original]() -> std::optional<fields::FieldValue> {
        return original->get ? original->get() : std::nullopt;
    };
    QPointer<EditorDocument> self(this);
    t.set = [original, self, control](const fields::FieldValue& value) {
        // The value before the store is read first; a store that fails returns false and records
        // nothing.
        const std::optional<fields::FieldValue> before = original->get ? original->get() : std::nullopt;
        if (!original->set || !original->set(value)) return false;
        // Only stores made while recording, with a readable before value, become patches; self
        // guards against a document already destroyed.
        if (self && self->recording_ && before) {
            const EditPlace place = self->view_.place ? self->view_.place() : EditPlace{};
            self->pending_.push_back(std::make_unique<FieldPatch>(self.data(), place, control, original, *before, value));
        }
        return true;
    };
    return t;
}

void EditorDocument::apply(Step& step, bool after) {
    applying_ = true;
    // Undo or redo closes any merge, so the next edit starts a fresh step.
    mergeOpen_ = false;
    // A step made while no record was shown (an action on the whole table)
    // leaves the record shown now current, and shows it again.
    const EditPlace place = step.place_.record >= 1 || !view_.place ? step.place_ : view_.place();
    // The view is moved to the place before the patches run and shown again after them.
    if (view_.select) view_.select(place);
    if (after) {
        for (auto& p : step.patches_) p->apply(true);
    } else {
        // Undo runs the patches in reverse, so later stores are taken back first.
        for (auto p = step.patches_.rbegin(); p != step.patches_.rend(); ++p) (*p)->apply(false);
    }
    if (view_.show) view_.show(place);
    applying_ = false;
    DocumentChange notice;
    notice.cause = after ? DocumentChange::Cause::Redo : DocumentChange::Cause::Undo;
    // The notice keeps the step's own place even when the view was moved to the current one.
    notice.place = step.place_;
    for (const auto& p : step.patches_) p->note(notice);
    notify(notice);
}

fields::NumericField* EditorDocument::bindNumeric(QLineEdit* box, fields::NumericFieldRule rule, const QString& field,
                                                 FieldScope scope) {
    // Every target of the rule is wrapped by noted, so stores through this box become FieldPatches
    // during recording.
    rule.wrapTargets([this, box](fields::Target t) { return noted(std::move(t), box); });
    QPointer<EditorDocument> self(this);
    QPointer<QLineEdit> guard(box);
    // Commits run through edit, named by field or else by the box's label, so each commit is an
    // undoable step that merges by box while focus stays.
    rule.commitScope([self, guard, field](const std::function<void()>& commit) {
        // With the document or the box gone, the commit just runs.
        if (!self || !guard) {
            commit();
            return;
        }
        self->edit(field.isEmpty() ? fieldName(guard) : field, guard.data(), commit);
    });
    fields::NumericField* binding = fields::bindNumeric(box, std::move(rule));
    trackBox(
        box,
        [guard, binding] {
            // The box counts as uncommitted while it is editable and its text differs from the
            // rule's text for the stored value.
            return guard && !guard->isReadOnly() &&
                   guard->text() != QString::fromStdString(binding->rule().valueText());
        },
        [guard, binding] {
            if (!guard) return;
            // Reverting re-shows the stored value in the box and in its mirror box.
            binding->show();
            if (QLineEdit* other = binding->mirror())
                if (fields::NumericField* f = fields::NumericField::of(other)) f->show();
        });
    bindings_.push_back(FieldBinding{field, box, binding, nullptr, nullptr, scope});
    return binding;
}

ChoiceField* EditorDocument::bindChoice(QComboBox* box, const QString& words, std::function<std::optional<int>()> value,
                                        std::function<void(int)> store, std::function<void()> after,
                                        bool onActivated, FieldScope scope) {
    auto choice = std::make_shared<ChoiceField>(ChoiceField{box, words, std::move(value), std::move(store), std::move(after), {}});
    // Only activation by the user stores; the connection holds just a weak reference, so it never
    // keeps the choice alive.
    if (onActivated && choice->store) {
        std::weak_ptr<ChoiceField> weak = choice;
        connect(box, &QComboBox::activated, this, [this, weak](int entry) {
            const std::shared_ptr<ChoiceField> c = weak.lock();
            // A vanished box, a negative entry or an unknown entry stores nothing.
            if (!c || !c->box || entry < 0 || isUnknownEntry(c->box, entry)) return;
            choose(*c, entryValue(c->box, entry));
        });
    }
    bindings_.push_back(FieldBinding{words, box, nullptr, choice, nullptr, scope});
    return choice.get();
}

CheckField* EditorDocument::bindCheck(QAbstractButton* box, const QString& words,
                                      std::function<std::optional<bool>()> value, std::function<void(bool)> store,
                                      FieldScope scope) {
    auto check = std::make_shared<CheckField>(CheckField{box, words, std::move(value), std::move(store), {}});
    std::weak_ptr<CheckField> weak = check;
    connect(box, &QAbstractButton::clicked, this, [this, weak](bool on) {
        const std::shared_ptr<CheckField> c = weak.lock();
        // A click stores only when value() returns a value; otherwise it changes nothing in the
        // document.
        if (!c || !c->value || !c->value()) return;
        edit(c->words, c->box.data(), [&] { c->store(on); });
    });
    bindings_.push_back(FieldBinding{words, box, nullptr, nullptr, check, scope});
    return check.get();
}

bool EditorDocument::choose(const ChoiceField& choice, int value) {
    if (!choice.store || !choice.value || !choice.value()) return false;
    const bool stepped = edit(choice.words, choice.box.data(), [&] { choice.store(value); });
    // after runs whether or not a step was made.
    if (choice.after) choice.after();
    return stepped;
}

QList<QPair<QString, int>> ChoiceField::entries() const {
    QList<QPair<QString, int>> out;
    if (!box) return out;
    out.reserve(box->count());
    for (int entry = 0; entry < box->count(); ++entry) {
        // Unknown entries are left out, so the list holds only values the box can store.
        if (!isUnknownEntry(box, entry)) out.append({box->itemText(entry), entryValue(box, entry)});
    }
    return out;
}

void EditorDocument::trackBox(QWidget* box, std::function<bool()> uncommitted, std::function<void()> revert) {
    // insert replaces any earlier tracking of the same box.
    tracked_.insert(box, Tracked{std::move(uncommitted), std::move(revert)});
}

void EditorDocument::takeUndoKeys(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A filter box keeps the keys for its own typing.
        if (qobject_cast<RecordFilter*>(w)) continue;
        // Only text and spin boxes get the filter; other widgets keep the window's shortcuts.
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w))
            w->installEventFilter(this);
    }
}

bool EditorDocument::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination c = key->keyCombination();
    const bool undo = c == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
    const bool redo = c == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
                      c == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
    if (!undo && !redo) return QObject::eventFilter(watched, event);
    // The line edit of an editable list stands for the list.
    const QObject* box = watched;
    // For an editable combo box the key arrives at its inner line edit, so the tracked combo is
    // used instead.
    if (!tracked_.contains(box) && qobject_cast<QComboBox*>(watched->parent())) box = watched->parent();
    const auto t = tracked_.constFind(box);
    // Undo reverts the box only while it holds uncommitted text; redo always goes to the stack.
    const bool revert = undo && t != tracked_.constEnd() && t->uncommitted && t->uncommitted();
    if (event->type() == QEvent::ShortcutOverride) {
        // Typed text is put back by the box's own key press; a step is undone by
        // the window's shortcut, not by the box's own undo.
        if (revert)
            event->accept();
        else
            event->ignore();
        // Returning true filters the override event itself. When accepted, the key reaches the box
        // as a key press; when ignored, the window's shortcut takes it.
        return true;
    }
    // No shortcut took the key.
    if (revert)
        t->revert();
    else if (undo)
        stack_->undo();
    else
        stack_->redo();
    return true;
}

void EditorDocument::clear() {
    // Reading closes merging and empties the history, then tells every view that everything
    // changed.
    mergeOpen_ = false;
    stack_->clear();
    DocumentChange notice;
    notice.cause = DocumentChange::Cause::Read;
    notice.everything = true;
    notify(notice);
}

void EditorDocument::setClean() {
    mergeOpen_ = false;
    stack_->setClean();
    DocumentChange notice;
    notice.cause = DocumentChange::Cause::Save;
    notice.everything = true;
    notify(notice);
}

void EditorDocument::notify(const DocumentChange& change) {
    // While notices are held they queue in order and go out on the last release.
    if (held_ > 0) {
        heldNotices_.push_back(change);
        return;
    }
    emit changed(change);
}

void EditorDocument::releaseNotices() {
    // Holds nest: only the release that brings held_ to 0 sends the queue, which is moved out
    // first so a receiver that holds again starts a fresh one.
    if (held_ > 0) --held_;
    if (held_ > 0) return;
    std::vector<DocumentChange> notices = std::move(heldNotices_);
    heldNotices_.clear();
    for (const DocumentChange& c : notices) emit changed(c);
}

DocumentChange EditorDocument::changedSinceClean() const {
    DocumentChange out;
    const int clean = stack_->cleanIndex(), now = stack_->index();
    // A clean index below 0 means the saved state is no longer on the stack, so everything counts
    // as changed.
    if (clean < 0) {
        out.everything = true;
        return out;
    }
    // Takes the steps between the saved index and the current one, in either direction: clean 2
    // and now 5 notes steps 2, 3 and 4; clean 5 and now 3 notes the undone steps 3 and 4.
    for (int i = std::min(clean, now); i < std::max(clean, now); ++i)
        if (const auto* s = dynamic_cast<const Step*>(stack_->command(i)))
            for (const auto& p : s->patches_) p->note(out);
    return out;
}

QString EditorDocument::plainCaption(QString caption) {
    // "&&" is a literal ampersand; a single one marks the access key.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

QString EditorDocument::fieldName(const QWidget* control) {
    if (!control) return {};
    // The name comes from the accessible name, then a button's text, then a label whose buddy is
    // the box, then the object name.
    QString name = control->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control); button && name.isEmpty())
        name = button->text();
    if (name.isEmpty()) {
        for (const QLabel* label : control->window()->findChildren<QLabel*>())
            if (label->buddy() == control) {
                name = label->text();
                break;
            }
    }
    if (name.isEmpty()) name = control->objectName();
    name = plainCaption(name).trimmed();
    while (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name.trimmed();
}

std::size_t EditorDocument::keptBytes() const {
    // Sums the estimated sizes of every step the stack holds.
    std::size_t n = 0;
    for (int i = 0; i < stack_->count(); ++i)
        if (const auto* s = dynamic_cast<const Step*>(stack_->command(i))) n += s->size();
    return n;
}

}  // namespace tavrel::editors
