#include "editors/record_filter.h"

#include <QKeyEvent>

namespace tavrel::editors {

QString filterFolded(const QString& text) {
    // The compatibility decomposition parts an accented letter into its letter
    // and its marks (and "ª" into "a"); the letters it leaves whole are spelt out.
    const QString parted = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(parted.size());
    for (const QChar c : parted) {
        switch (c.unicode()) {
        case 0x00C6: case 0x00E6: out += QLatin1String("ae"); continue;  // Æ æ
        case 0x0152: case 0x0153: out += QLatin1String("oe"); continue;  // Œ œ
        case 0x00DE: case 0x00FE: out += QLatin1String("th"); continue;  // Þ þ
        case 0x00DF: out += QLatin1String("ss"); continue;               // ß
        case 0x00D8: case 0x00F8: out += QLatin1Char('o'); continue;     // Ø ø
        case 0x00D0: case 0x00F0: out += QLatin1Char('d'); continue;     // Ð ð
        case 0x0192: out += QLatin1Char('f'); continue;                  // ƒ
        default: break;
        }
        if (c.category() == QChar::Mark_NonSpacing) continue;
        out += c;
    }
    return out.toCaseFolded();
}

namespace {

// Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: the box's own undo and redo of its typing.
enum class TextStep { None, Undo, Redo };
TextStep textStep(const QKeyEvent* key) {
    const QKeyCombination c = key->keyCombination();
    if (c == QKeyCombination(Qt::ControlModifier, Qt::Key_Z)) return TextStep::Undo;
    if (c == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z) ||
        c == QKeyCombination(Qt::ControlModifier, Qt::Key_Y))
        return TextStep::Redo;
    return TextStep::None;
}

}  // namespace

RecordFilter::RecordFilter(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("Filter"));
    setAccessibleName(QStringLiteral("Filter"));
}

bool RecordFilter::event(QEvent* event) {
    // Escape belongs to the box while it has text to empty, before any shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The undo keys take back the typing here, never a step of the window.
        if (textStep(key) != TextStep::None) {
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !text().isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void RecordFilter::keyPressEvent(QKeyEvent* event) {
    switch (textStep(event)) {
    case TextStep::Undo:
        undo();
        event->accept();
        return;
    case TextStep::Redo:
        redo();
        event->accept();
        return;
    case TextStep::None:
        break;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace tavrel::editors
