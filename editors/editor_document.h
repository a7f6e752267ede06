// The editing model every editor window changes its table through.
//
// A window's document holds the undo stack of the window's table (the
// program-wide table the window reads and writes). Every change of a record,
// from whatever control, runs inside edit() or action(): the document copies
// what the change may touch, runs it, compares, and pushes one step holding the
// values before and after; a change that changes nothing pushes nothing. A step
// keeps only what changed: the fields stored through the numeric boxes' targets
// when they explain the whole change, else the records (or values) that differ.
//
// Successive edits of one control on one place merge into one step until the
// focus leaves the control, another record is picked, a step is undone or
// redone, or the window is saved.
//
// The window tells the document where it is and how to go back there (View):
// after an undo or a redo the window shows the place of the step, with every
// box refreshed. Changes the window makes while showing a record are made
// outside edit() and are no step.
//
// Change notices. After every step pushed (or merged into the open one), every
// undo and every redo, the document emits changed(DocumentChange): the records
// that changed, by their number in the window's table (EditPlace::record: 1 is
// the first record, row 0 of the Table), and for each, where the document knows
// it, the bound controls (FieldBinding::control) whose values changed. A field
// stored through a numeric box names its box; a change seen by a watch of the
// record shown (View::current) names the record with any of its fields; a
// watch of every record (watchRecords) names each record that differs; a
// change of anything else (the number of records, a count) says `everything`.
// After the window reads its files (opening, Re-load, Re-load after a file
// changed on disk) the notice has cause Read and says `everything`; after a
// save, cause Save and `everything` (the records are as the files now hold them).
// A listener keeps its own view of the table up to date from the notices alone:
//
//     connect(document, &EditorDocument::changed, this, [this](const DocumentChange& c) {
//         if (c.everything) { rebuildAll(); return; }
//         for (const RecordChange& r : c.records) updateRow(r.record - 1, r.allFields ? nullptr : &r.fields);
//     });
//
// changedSinceClean() gathers the records the steps between the last read or
// save and now changed (an "unsaved" mark, a recovery copy).
#pragma once

#include "fields/numeric_field_rule.h"
#include "formats/same_value.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QUndoStack;
class QWidget;

namespace tavrel::fields {
class NumericField;
}

namespace tavrel::editors {

// Where a step happened: the record the window showed (its index in the
// window's table, 0: none) and one more number the window needs to find the
// place again (a page, an item slot).
struct EditPlace {
    int record = 0;
    int detail = 0;
    bool operator==(const EditPlace&) const = default;
};

// What changed, as a change notice says it (see the head of this file).
struct RecordChange {
    int record = 0;                      // as EditPlace::record: 1 is the first record
    bool allFields = false;              // any value of the record may have changed
    std::vector<const QWidget*> fields;  // else the bound controls whose values changed
    bool hasField(const QWidget* control) const;
};
struct DocumentChange {
    enum class Cause { Edit, Undo, Redo, Read, Save };
    Cause cause = Cause::Edit;
    EditPlace place;          // where the step happened (an edit, an undo, a redo)
    bool everything = false;  // any record may have changed, and their number too
    std::vector<RecordChange> records;  // ordered by record, each once

    // The record's entry, or nullptr when it is not named (see `everything` too).
    const RecordChange* find(int record) const;
    // Whether the record (and the value of `control`) may have changed.
    bool touches(int record) const { return everything || find(record); }
    bool touches(int record, const QWidget* control) const;
    // Adds a record (0 or less: everything), with one field or (nullptr) any.
    void add(int record, const QWidget* control = nullptr);
    // Adds everything `other` names.
    void merge(const DocumentChange& other);
};

// One change a step undoes and redoes.
class Patch {
public:
    virtual ~Patch() = default;
    // Says what the patch changes; by default the record it was given, or
    // everything when it has none.
    virtual void note(DocumentChange& change) const { change.add(record_); }
    int record() const { return record_; }
    void setRecord(int record) { record_ = record; }
    // Puts the value before (false) or after (true) in place.
    virtual void apply(bool after) = 0;
    // Bytes the patch keeps.
    virtual std::size_t size() const = 0;
    // Whether `later` changes the same place, so this patch can take its after-value.
    virtual bool samePlace(const Patch& later) const = 0;
    virtual void takeAfter(Patch& later) = 0;
    // Whether before and after are equal (a merge that went back to the start).
    virtual bool unchanged() const = 0;

private:
    int record_ = 0;  // the record changed (EditPlace::record); 0: not known
};

// A part of the table an edit may change, copied when the edit starts.
class Watch {
public:
    virtual ~Watch() = default;
    // The record the watched value is (EditPlace::record); 0: not known.
    int record() const { return record_; }
    void setRecord(int record) { record_ = record; }
    virtual bool changed() const = 0;
    // What changed, with its values before and after.
    virtual std::unique_ptr<Patch> patch() = 0;

private:
    int record_ = 0;
};
using Watches = std::vector<std::unique_ptr<Watch>>;

namespace detail {

template <class T>
class ValuePatch final : public Patch {
public:
    ValuePatch(T* live, T before, T after) : live_(live), before_(std::move(before)), after_(std::move(after)) {}
    void apply(bool after) override { *live_ = after ? after_ : before_; }
    std::size_t size() const override { return sizeof(*this); }
    bool samePlace(const Patch& later) const override {
        const auto* p = dynamic_cast<const ValuePatch*>(&later);
        return p && p->live_ == live_;
    }
    void takeAfter(Patch& later) override { after_ = std::move(static_cast<ValuePatch&>(later).after_); }
    bool unchanged() const override { return sameValue(before_, after_); }

private:
    T* live_;
    T before_, after_;
};

template <class T>
class ValueWatch final : public Watch {
public:
    explicit ValueWatch(T& live) : live_(&live), before_(live) {}
    bool changed() const override { return !sameValue(*live_, before_); }
    std::unique_ptr<Patch> patch() override { return std::make_unique<ValuePatch<T>>(live_, before_, *live_); }

private:
    T* live_;
    T before_;
};

// The records of a table that differ, each before and after.
template <class R>
class RecordsPatch final : public Patch {
public:
    struct Change {
        std::size_t index;
        R before, after;
    };
    RecordsPatch(std::vector<R>* live, std::vector<Change> changes, int first)
        : live_(live), changes_(std::move(changes)), first_(first) {}
    void note(DocumentChange& change) const override {
        for (const Change& c : changes_) change.add(first_ + int(c.index));
    }
    void apply(bool after) override {
        for (Change& c : changes_) (*live_)[c.index] = after ? c.after : c.before;
    }
    std::size_t size() const override {
        return sizeof(*this) + changes_.capacity() * sizeof(Change);
    }
    bool samePlace(const Patch&) const override { return false; }
    void takeAfter(Patch&) override {}
    bool unchanged() const override { return false; }

private:
    std::vector<R>* live_;
    std::vector<Change> changes_;
    int first_;
};

template <class R>
class RecordsWatch final : public Watch {
public:
    RecordsWatch(std::vector<R>& live, int first) : live_(&live), before_(live), first_(first) {}
    bool changed() const override { return !sameValue(*live_, before_); }
    std::unique_ptr<Patch> patch() override {
        if (live_->size() != before_.size())
            return std::make_unique<ValuePatch<std::vector<R>>>(live_, before_, *live_);
        std::vector<typename RecordsPatch<R>::Change> changes;
        for (std::size_t i = 0; i < before_.size(); ++i)
            if (!sameValue((*live_)[i], before_[i])) changes.push_back({i, std::move(before_[i]), (*live_)[i]});
        return std::make_unique<RecordsPatch<R>>(live_, std::move(changes), first_);
    }

private:
    std::vector<R>* live_;
    std::vector<R> before_;
    int first_;
};

}  // namespace detail

// One value of the table (a record, a count), compared as a whole. `record`:
// the record it is (EditPlace::record), for the change notice; 0 for a value
// that is no one record (a change of it is noticed as `everything`). A watch
// of the record shown (View::current) is taken for that record.
template <class T>
std::unique_ptr<Watch> watchValue(T& value, int record = 0) {
    auto w = std::make_unique<detail::ValueWatch<T>>(value);
    w->setRecord(record);
    return w;
}
// Every record of a table; a step keeps only the records that changed.
// records[i] is record `first` + i of the window's table.
template <class R>
std::unique_ptr<Watch> watchRecords(std::vector<R>& records, int first = 1) {
    return std::make_unique<detail::RecordsWatch<R>>(records, first);
}
// Several watches as one list.
template <class... W>
Watches watches(W... w) {
    Watches out;
    (out.push_back(std::move(w)), ...);
    return out;
}

// Whether a bound control stands for a value of the record itself: only those
// are columns of the window's record table.
enum class FieldScope {
    Record,     // a value of the record
    GroupSlot,  // a value of the slot of a group shown (a possession, a companion, an item slot)
    Absent,     // a value the game version in use does not have
};

// A drop-down list whose chosen entry is a value of the record shown. Each entry
// stands for the value it carries as item data, or for its index when it carries
// none; a marked entry of an unknown value is not a choice.
struct ChoiceField {
    QPointer<QComboBox> box;
    QString words;                              // the field's name in an undo step and a heading
    std::function<std::optional<int>()> value;  // the current record's value; nothing while none
    std::function<void(int)> store;             // stores a value into the current record; empty: shown only
    std::function<void()> after;                // runs after the store's step (shows the record again)
    std::function<const void*()> address;       // where the value lies in the record shown (see memberAddress)

    // The entries that stand for values: text and value.
    QList<QPair<QString, int>> entries() const;
};

// A choice list's value and store on the field `member` of the record that
// `current` gives (no value while no record is current).
template <class R, class T>
std::function<std::optional<int>()> memberValue(std::function<R*()> current, T R::*member) {
    return [current = std::move(current), member]() -> std::optional<int> {
        const R* r = current();
        return r ? std::optional<int>(int(r->*member)) : std::nullopt;
    };
}
template <class R, class T>
std::function<void(int)> memberStore(std::function<R*()> current, T R::*member) {
    return [current = std::move(current), member](int value) {
        if (R* r = current()) r->*member = static_cast<T>(value);
    };
}

// Where the field `member` lies in the record that `current` gives (nullptr
// while none is current): ties a choice list or check box to the field a
// comparison names.
template <class R, class M>
std::function<const void*()> memberAddress(std::function<R*()> current, M R::*member) {
    return [current = std::move(current), member]() -> const void* {
        const R* r = current();
        return r ? &(r->*member) : nullptr;
    };
}

// A check box whose state is a value of the record shown: a click stores the
// new state as one step.
struct CheckField {
    QPointer<QAbstractButton> box;
    QString words;                              // the field's name in an undo step
    std::function<std::optional<bool>()> value;  // the current record's value; nothing while none
    std::function<void(bool)> store;             // stores a state into the current record
    std::function<const void*()> address;        // where the value lies in the record shown
};

// A control bound to a value: a numeric box, a choice list or a check box.
struct FieldBinding {
    QString words;  // empty: the box's name in words
    QPointer<QWidget> control;
    fields::NumericField* numeric = nullptr;
    std::shared_ptr<ChoiceField> choice;
    std::shared_ptr<CheckField> check;
    FieldScope scope = FieldScope::Record;
};

class EditorDocument : public QObject {
    Q_OBJECT
public:
    // How the window finds and shows a place.
    struct View {
        std::function<EditPlace()> place;               // the place shown now
        std::function<void(const EditPlace&)> select;   // makes it current, showing nothing yet
        std::function<void(const EditPlace&)> show;     // shows it: picks the record, refreshes every box
        std::function<QString(const EditPlace&)> name;  // the record's shown name
        std::function<Watches()> current;               // what an edit of the place shown may change
    };

    explicit EditorDocument(QObject* parent = nullptr);
    ~EditorDocument() override;

    QUndoStack* undoStack() const { return stack_; }
    void setView(View view) { view_ = std::move(view); }
    const View& view() const { return view_; }

    // Runs `change`, an edit of the field `field` (in words) of the record shown,
    // made by the control `control`, as one step named "<field> of <record>".
    // Successive edits by one control on one place merge. True when a step was
    // pushed or merged.
    bool edit(const QString& field, const QObject* control, const std::function<void()>& change);
    // Runs `change`, an action that may change what `watched` covers (by default
    // what an edit of the place shown may change), as one step named by its
    // caption (its access-key mark dropped).
    bool action(const QString& caption, const std::function<void()>& change);
    bool action(const QString& caption, Watches watched, const std::function<void()>& change);

    // The numeric field rule on a box, its commits made steps named `field` (by
    // default the box's name in words: its accessible name or its label).
    // `scope` says whether the box is a column of the record table.
    fields::NumericField* bindNumeric(QLineEdit* box, fields::NumericFieldRule rule, const QString& field = {},
                                      FieldScope scope = FieldScope::Record);
    // A choice list of the record shown: choosing an entry (when `onActivated`)
    // stores its value as one step named `words`, then runs `after`. A list whose
    // choosing does more than store is bound with onActivated false and its
    // handler calls choose().
    ChoiceField* bindChoice(QComboBox* box, const QString& words, std::function<std::optional<int>()> value,
                            std::function<void(int)> store, std::function<void()> after = {},
                            bool onActivated = true, FieldScope scope = FieldScope::Record);
    // Stores `value` through the choice as choosing its entry does (one step, then
    // its after-step). False when no record is current or nothing changed.
    bool choose(const ChoiceField& choice, int value);
    // A check box of the record shown: a click stores its state as one step
    // named `words`.
    CheckField* bindCheck(QAbstractButton* box, const QString& words, std::function<std::optional<bool>()> value,
                          std::function<void(bool)> store, FieldScope scope = FieldScope::Record);
    // Every numeric box, choice list and check box bound, in the order bound.
    const std::vector<FieldBinding>& bindings() const { return bindings_; }

    // A box whose typed text is stored only when it is left: while `uncommitted`
    // says so, Ctrl+Z calls `revert` (as Escape would) instead of undoing a step.
    void trackBox(QWidget* box, std::function<bool()> uncommitted, std::function<void()> revert);
    // Makes Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo in every text box of
    // `root` (the boxes' own undo would otherwise take the keys).
    void takeUndoKeys(QWidget* root);

    // The next edit starts a new step.
    void endMerge() { mergeOpen_ = false; }
    // Empties the stack (after a read).
    void clear();
    // The table is as last read or saved.
    void setClean();
    // Whether an undo or a redo is being applied.
    bool applying() const { return applying_; }

    // A field's name in words for a control: its accessible name or its label's
    // text, without access-key mark and colon.
    static QString fieldName(const QWidget* control);
    // A caption without its access-key mark.
    static QString plainCaption(QString caption);

    // Every step's kept bytes (for measurements).
    std::size_t keptBytes() const;

    // While held, the change notices wait, and go out in their order when the
    // last hold is released: a view that makes another record current for a
    // moment (the Table storing into a row) holds them, so no listener hears of
    // a change while the record current is not the one shown.
    // Says that any record may have changed, for a change made outside the
    // document's own steps (the whole table read again from other bytes).
    void noticeEverything(DocumentChange::Cause cause) {
        DocumentChange c;
        c.cause = cause;
        c.everything = true;
        notify(c);
    }
    void holdNotices() { ++held_; }
    void releaseNotices();

    // What the steps between the last read or save and now changed (`everything`
    // when that state is no longer on the stack, or after a read that was
    // followed by nothing: nothing). Cause Edit.
    DocumentChange changedSinceClean() const;

signals:
    // A step, an undo, a redo, a read or a save changed these records (see the
    // head of this file).
    void changed(const tavrel::editors::DocumentChange& change);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Step;
    friend class Step;

    bool record(const QString& text, const QObject* key, Watches watched, const std::function<void()>& change);
    fields::Target noted(fields::Target target, const QWidget* control);
    // The watches of the place shown, each taken for its record.
    Watches currentWatches() const;
    void apply(Step& step, bool after);

    QUndoStack* stack_;
    View view_;
    void notify(const DocumentChange& change);

    bool recording_ = false;
    bool applying_ = false;
    int held_ = 0;
    std::vector<DocumentChange> heldNotices_;
    std::vector<std::unique_ptr<Patch>> pending_;  // the fields stored during the edit running
    bool mergeOpen_ = false;
    const QObject* openKey_ = nullptr;
    QPointer<QObject> openGuard_;  // the control of the open step, while it lives
    EditPlace openPlace_;
    struct Tracked {
        std::function<bool()> uncommitted;
        std::function<void()> revert;
    };
    QHash<const QObject*, Tracked> tracked_;
    std::vector<FieldBinding> bindings_;
};

}  // namespace tavrel::editors
