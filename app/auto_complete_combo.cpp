#include "app/auto_complete_combo.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace tavrel::app {

void AutoCompleteCombo(QComboBox* box, int& keyAscii) {
    if (keyAscii >= 128 || keyAscii < 32) return;
    QLineEdit* edit = box->lineEdit();
    if (!edit) return;

    QString prefix = edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
    prefix += QChar(keyAscii);

    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            box->setCurrentIndex(i);
            box->setEditText(box->itemText(i));
            break;
        }
    }

    const int length = static_cast<int>(edit->text().size());
    const int start = qMin(static_cast<int>(prefix.size()), length);
    edit->setSelection(start, length - start);
    keyAscii = 0;
}

int keyAsciiOf(const QKeyEvent* event) {
    // Delete is an editing key, not a typed character, though X11 gives it the text
    // of code 127.
    if (event->key() == Qt::Key_Delete) return 0;
    const QString text = event->text();
    if (text.size() != 1) return 0;
    const char16_t c = text.at(0).unicode();
    return c < 128 ? c : 128;
}

namespace {

class AutoCompleteFilter : public QObject {
public:
    AutoCompleteFilter(QComboBox* box) : QObject(box), box_(box) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        int code = keyAsciiOf(key);
        if (code == 0) return false;  // no character: an editing key goes to the box
        AutoCompleteCombo(box_, code);
        return code == 0;
    }

private:
    QComboBox* box_;
};

}  // namespace

void installAutoCompleteCombo(QComboBox* box) {
    box->setEditable(true);
    box->setCompleter(nullptr);
    // The entries are the editor's list: Enter on a text that names none adds nothing.
    box->setInsertPolicy(QComboBox::NoInsert);
    auto* filter = new AutoCompleteFilter(box);
    box->installEventFilter(filter);
    if (box->lineEdit()) box->lineEdit()->installEventFilter(filter);
}

}  // namespace tavrel::app
