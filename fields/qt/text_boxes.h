// Text boxes of the editors: the game's 8-bit text in a QString, and the
// select-all on entering that numeric, name and description boxes share.
#pragma once

#include <QString>
#include <QValidator>

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace tavrel::fields {

// The raw 8-bit bytes of a name or description as a QString; every byte value
// comes back unchanged through toGameText.
QString fromGameText(std::string_view bytes);
// The 8-bit bytes of a text, or nothing when a character has no 8-bit form (it is
// never replaced by another character).
std::optional<std::string> toGameText(const QString& text);

// Refuses an edit that would put a character without an 8-bit form into a name or
// description box, so the box only ever holds text that can be saved.
class GameTextValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Entering the box (by Tab, by a click, by the program) selects its whole text, so
// the next character typed replaces it. Works on QLineEdit, QTextEdit and
// QPlainTextEdit; installing it twice on one box changes nothing.
void selectAllOnEntering(QWidget* box);

}  // namespace tavrel::fields
