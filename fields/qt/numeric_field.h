// The numeric field rule on a QLineEdit.
//
// An editor attaches the rule to each of its numeric boxes with one call:
//
//     bindNumeric(ui.HitsText, NumericFieldRule(monster(&MonsterRecord::HitPoints)).bounds(1, 5000).maxLength(4));
//
// and shows a record by calling NumericField::showAll(window), or show() on one
// binding (NumericField::of(box) finds it again). The binding then does the rest:
//  - a typed character reaches the box only if the rule accepts it; editing keys
//    (arrows, Delete, Home, End) and shortcuts (copy, paste, undo) are not typed
//    characters and keep working, so pasted text reaches the commit as it is;
//  - Escape restores the box from the record;
//  - Enter commits and keeps the focus in the box;
//  - entering the box selects all its text, also when it is entered by a click;
//  - leaving the box commits, before the widget that takes the focus (a record
//    list, a button) acts on the click that moved it; a button's access key or a
//    menu shortcut, which act without moving the focus, commit the box first too.
// A read-only box takes no typing but still commits on Enter and on leaving.
// A control that does not take the focus when clicked (QScrollBar and QToolButton
// by default) does not make the box leave: give it Qt::StrongFocus when its click
// changes the record or depends on it.
//
// The box's maximum length limits typing and pasting only: a value that the editor
// shows may be longer (a box of one character can show a stored 10). For that
// reason the binding does not use QLineEdit::maxLength, which would cut the text.
#pragma once

#include "fields/numeric_field_rule.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

class QKeyEvent;

namespace tavrel::fields {

class NumericField : public QObject {
    Q_OBJECT
public:
    // Use bindNumeric(); the binding lives as long as the box.
    NumericField(QLineEdit* box, NumericFieldRule rule);

    QLineEdit* box() const { return box_; }
    const NumericFieldRule& rule() const { return rule_; }

    // The other box of a mirrored pair (NumericFieldRule::mirrored): it receives
    // the same text on every commit, and its own field's value when this box is
    // restored.
    NumericField& mirrorBox(QLineEdit* other);
    QLineEdit* mirror() const { return mirror_; }

    // The characters the box accepts by typing or pasting (0: no limit).
    int maxLength() const { return rule_.maxLength(); }

    // Writes the record's value into the box without committing anything (the
    // editor shows a record).
    void show();
    // The commit, as Enter or leaving the box would run it.
    FieldOutcome enter();
    FieldOutcome leave();

    // Shows the current record in every bound box inside the window.
    static void showAll(const QWidget* window);
    // The binding of a box, or nullptr.
    static NumericField* of(const QLineEdit* box);
    // Commits the box that has the keyboard focus, as leaving it would, when it
    // has a numeric binding. Shortcuts do this by themselves; an action started
    // some other way without taking the focus from the box can call it.
    static void commitFocused();

    // While one lives, the focus leaving a box commits nothing: a save's own
    // question and progress windows move the focus, which is no leaving by the
    // user (the save commits the focused box before it asks).
    class HoldLeaves {
    public:
        HoldLeaves() { ++held_; }
        ~HoldLeaves() { --held_; }
        HoldLeaves(const HoldLeaves&) = delete;
        HoldLeaves& operator=(const HoldLeaves&) = delete;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPress(QKeyEvent* key);
    FieldOutcome run(FieldEvent event, char32_t key = 0);
    void write(const FieldOutcome& outcome);

    QPointer<QLineEdit> box_;
    // The box as a QObject, only compared with: while the box is destroyed it is
    // no longer a QLineEdit, and reading box_ then would cast it to one.
    const QObject* boxObject_;
    QPointer<QLineEdit> mirror_;
    NumericFieldRule rule_;
    static inline int held_ = 0;
};

// Attaches the rule to the box (replacing an earlier binding of that box) and
// returns the binding, owned by the box.
NumericField* bindNumeric(QLineEdit* box, NumericFieldRule rule);

// The current text of a box, read when the rule runs: the partner of a bound
// taken from another box, atLeastTextOf(textOf(ui.LowStatText)).
std::function<std::string()> textOf(QLineEdit* box);

}  // namespace tavrel::fields
