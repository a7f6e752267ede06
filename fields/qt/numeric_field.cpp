#include "fields/qt/numeric_field.h"

#include "fields/qt/text_boxes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QValidator>

namespace tavrel::fields {
namespace {

// Refuses an edit by the user (typing, pasting, dropping) that makes the text
// longer than the box accepts. Texts the program sets are never cut.
class LengthLimit : public QValidator {
public:
    LengthLimit(const NumericField* field, QObject* parent) : QValidator(parent), field_(field) {}
    State validate(QString& input, int&) const override {
        const int limit = field_->maxLength();
        return limit > 0 && input.size() > limit ? Invalid : Acceptable;
    }

private:
    const NumericField* field_;
};

bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// A character that is typed into the box, as opposed to the control characters
// that editing keys and shortcuts carry (Delete, Tab, Ctrl+V).
bool isTypedCharacter(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

// A button's access key or a menu shortcut acts without taking the focus from the
// box being edited. The box is left for it first, as a click on the button would,
// so the action sees the value typed.
class CommitBeforeShortcuts : public QObject {
public:
    using QObject::QObject;
    static void install() {
        static QPointer<CommitBeforeShortcuts> installed;
        if (installed || !qApp) return;
        installed = new CommitBeforeShortcuts(qApp);
        qApp->installEventFilter(installed);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Shortcut) NumericField::commitFocused();
        return false;
    }
};

void setBoxText(QLineEdit* box, const std::string& text) {
    if (!box) return;
    const QString q = QString::fromStdString(text);
    if (box->text() != q) box->setText(q);
    // A number wider than its box (a stored value beyond what the box takes by
    // typing) shows from its first character, sign and leading digits, rather
    // than cut at the left; its tool tip shows it whole.
    if (!textFits(box)) box->setCursorPosition(0);
}

}  // namespace

NumericField::NumericField(QLineEdit* box, NumericFieldRule rule)
    : QObject(box), box_(box), boxObject_(box), rule_(std::move(rule)) {
    setObjectName(QStringLiteral("NumericField"));
    box->setValidator(new LengthLimit(this, this));
    box->installEventFilter(this);
    selectAllOnEntering(box);
    showWholeTextInToolTip(box);
    CommitBeforeShortcuts::install();
}

NumericField& NumericField::mirrorBox(QLineEdit* other) {
    mirror_ = other;
    return *this;
}

void NumericField::show() {
    if (!box_) return;
    setBoxText(box_, rule_.valueText());
}

FieldOutcome NumericField::enter() { return run(FieldEvent::Enter); }
FieldOutcome NumericField::leave() { return run(FieldEvent::Leave); }

NumericField* NumericField::of(const QLineEdit* box) {
    if (!box) return nullptr;
    return box->findChild<NumericField*>(QString(), Qt::FindDirectChildrenOnly);
}

void NumericField::showAll(const QWidget* window) {
    if (!window) return;
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (NumericField* field = of(box)) field->show();
}

void NumericField::commitFocused() {
    if (auto* field = of(qobject_cast<QLineEdit*>(QApplication::focusWidget()))) field->leave();
}

FieldOutcome NumericField::run(FieldEvent event, char32_t key) {
    if (!box_) return {};
    return rule_.handle(event, box_->text().toStdString(), key, [this](const FieldOutcome& o) { write(o); });
}

void NumericField::write(const FieldOutcome& outcome) {
    setBoxText(box_, outcome.text);
    if (outcome.mirrorText) setBoxText(mirror_, *outcome.mirrorText);
}

bool NumericField::eventFilter(QObject* watched, QEvent* event) {
    // A box being destroyed is no longer a QLineEdit here, and is left alone.
    if (box_.isNull() || watched != boxObject_ || !qobject_cast<QLineEdit*>(watched)) return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Enter and Escape belong to the box, not to a window's shortcut or default button.
        auto* k = static_cast<QKeyEvent*>(event);
        if (isEnter(k) || k->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        // Text composed by an input method is typed text too: keep what the box accepts.
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (im->commitString().isEmpty()) return false;
        QString kept;
        for (uint c : im->commitString().toUcs4())
            if (rule_.accepts(c)) kept += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (kept != im->commitString()) im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        return false;
    }
    case QEvent::FocusOut:
        // A context menu opening or another program's window becoming active is not
        // leaving the box.
        if (!focusReallyMoves(event) || held_ > 0) return false;
        run(FieldEvent::Leave);
        return false;
    default:
        return false;
    }
}

bool NumericField::keyPress(QKeyEvent* k) {
    if (isEnter(k)) {
        run(FieldEvent::Key, NumericFieldRule::kEnter);
        return true;  // the focus stays; the key itself changes nothing
    }
    if (k->key() == Qt::Key_Escape) {
        run(FieldEvent::Key, NumericFieldRule::kEscape);
        return true;
    }
    // Control with a key is a shortcut (copy, paste, undo), not a typed character;
    // Control with Alt is how some keyboards type characters.
    const auto mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier) ||
        (mods & Qt::MetaModifier))
        return false;
    const QList<uint> chars = k->text().toUcs4();
    if (chars.isEmpty() || !isTypedCharacter(chars.front())) return false;  // an editing key
    for (uint c : chars)
        if (!rule_.accepts(c)) return true;  // discarded: the box never sees it
    const int limit = rule_.maxLength();
    if (limit > 0 && !box_->isReadOnly() &&
        box_->text().size() - box_->selectedText().size() + k->text().size() > limit)
        return true;
    return false;
}

NumericField* bindNumeric(QLineEdit* box, NumericFieldRule rule) {
    if (!box) return nullptr;
    if (NumericField* old = NumericField::of(box)) {
        box->removeEventFilter(old);
        box->setValidator(nullptr);
        delete old;
    }
    return new NumericField(box, std::move(rule));
}

std::function<std::string()> textOf(QLineEdit* box) {
    QPointer<QLineEdit> guard(box);
    return [guard]() -> std::string { return guard ? guard->text().toStdString() : std::string(); };
}

}  // namespace tavrel::fields
