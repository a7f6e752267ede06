// Text boxes of the editors: the game's 8-bit text in a QString, and the
// select-all on entering that numeric, name and description boxes share.
#pragma once

#include <QString>
#include <QValidator>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class QEvent;
class QPlainTextEdit;
class QWidget;

namespace tavrel::fields {

// The raw 8-bit bytes of a name or description as a QString; every byte value
// comes back unchanged through toGameText.
QString fromGameText(std::string_view bytes);
// The 8-bit bytes of a text, or nothing when a character has no 8-bit form (it is
// never replaced by another character).
std::optional<std::string> toGameText(const QString& text);

// Whether a focus event really moves the focus: a context menu or a popup list
// opening or closing, or the program's window losing or regaining the focus,
// only passes the focus by and neither leaves a box nor enters it.
bool focusReallyMoves(const QEvent* focusEvent);

// Refuses an edit that would put a character without an 8-bit form into a name or
// description box, so the box only ever holds text that can be saved.
class GameTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A text as a multi-line box shows it: the files break lines with carriage return
// and line feed, the box with one line feed.
QString fromGameLines(std::string_view bytes);
// The bytes of a multi-line box's text, each line break written as carriage return
// and line feed; nothing when a character has no 8-bit form.
std::optional<std::string> toGameLines(const QString& text);

// Keeps a multi-line box to what the files can hold: an edit (a key, a paste, a
// drop) that would bring in a character without an 8-bit form, or make the text
// longer than `maxBytes` bytes as toGameLines gives them, is undone as it is made
// and the box keeps its text. A read-only box, and a box without the focus (where
// only the program puts text), take any text. The box's textChanged still comes
// for the refused edit, with the kept text.
void limitGameLines(QPlainTextEdit* box, std::size_t maxBytes);

// Entering the box (by Tab, by a click, by the program) selects its whole text, so
// the next character typed replaces it. Works on QLineEdit, QTextEdit and
// QPlainTextEdit; installing it twice on one box changes nothing.
void selectAllOnEntering(QWidget* box);

// The text a line edit, a drop-down list or a label shows, as one line: its
// line breaks and other control characters as blanks.
QString oneLine(QString text);
// Whether the whole of that text fits into the room the control has for it.
bool textFits(const QWidget* box);
// When the text of a line edit, a drop-down list or a label does not fit into
// it, its tool tip shows the whole text (unless the control has a tool tip of
// its own; a text of more than a thousand characters is cut there, with its
// length). Installing it twice on one control changes nothing.
void showWholeTextInToolTip(QWidget* box);

}  // namespace tavrel::fields
