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

RecordFilter::RecordFilter(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("Filter"));
    setAccessibleName(QStringLiteral("Filter"));
}

bool RecordFilter::event(QEvent* event) {
    // Escape belongs to the box while it has text to empty, before any shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !text().isEmpty()) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void RecordFilter::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !text().isEmpty()) {
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace tavrel::editors
