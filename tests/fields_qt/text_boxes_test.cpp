/*
 * Checks the text-box helpers. fromGameText and toGameText map between eight-bit game text and
 * QString, one character per byte. GameTextValidator keeps out typed characters that have no
 * eight-bit form. selectAllOnEntering makes a click that moves the focus into a line box or a
 * multi-line box select its whole text.
 */
#include "fields/qt/text_boxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace tavrel::fields {
namespace {

TEST(GameText, EveryByteValueComesBackThroughAQString) {
    std::string all;
    // All 256 byte values in order, so character i of the QString comes from byte i.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const QString shown = fromGameText(all);
    ASSERT_EQ(shown.size(), 256);
    // Byte 0x80 shows as U+20AC, while 0x8D keeps its own value as its code point.
    EXPECT_EQ(shown.at(0x80), QChar(0x20AC));
    EXPECT_EQ(shown.at(0x8D), QChar(0x8D));
    EXPECT_EQ(shown.at(0xE9), QChar(0xE9));
    const auto back = toGameText(shown);
    ASSERT_TRUE(back.has_value());
    // The round trip must restore every byte exactly.
    EXPECT_EQ(*back, all);
}

TEST(GameText, ACharacterWithoutAnEightBitFormIsRefused) {
    // One character without a byte form refuses the whole string; no partial text is returned.
    EXPECT_FALSE(toGameText(QString::fromUtf8("Zh \u0416")).has_value());
    EXPECT_FALSE(toGameText(QString(QChar(0xD800))).has_value());  // a lone surrogate
    EXPECT_EQ(toGameText(QString::fromUtf8("Caf\u00E9 \u2014")), std::string("Caf\xE9 \x97"));

    QLineEdit name;
    name.setValidator(new GameTextValidator(&name));
    name.show();
    QApplication::setActiveWindow(&name);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&name));
    for (QChar c : QString::fromUtf8("ab\u0416\u20ACc")) {
        // Each event carries its character as text with Key_unknown, like a typed character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&name, &press);
    }
    // The Cyrillic letter is refused, while the euro sign is kept because it has a byte form.
    EXPECT_EQ(name.text(), QString::fromUtf8("ab\u20ACc"));
}

TEST(SelectAllOnEntering, LineAndMultiLineBoxes) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* name = new QLineEdit("Gorbash");
    auto* text = new QPlainTextEdit("A long\ndescription");
    auto* other = new QLineEdit;
    layout->addWidget(name);
    layout->addWidget(text);
    layout->addWidget(other);
    selectAllOnEntering(name);
    selectAllOnEntering(text);
    selectAllOnEntering(text);  // a second call changes nothing
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(5, name->height() / 2));
    ASSERT_TRUE(name->hasFocus());
    EXPECT_EQ(name->selectedText(), "Gorbash");

    other->setFocus();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(text->hasFocus());
    // QPlainTextEdit reports a line break in a selection as U+2029.
    EXPECT_EQ(text->textCursor().selectedText(), QString("A long") + QChar(0x2029) + "description");
    QTest::keyClicks(text, "x");
    // Typing replaces the whole selection, which confirms that the click selected the text rather
    // than placing the cursor.
    EXPECT_EQ(text->toPlainText(), "x");
}

}  // namespace
}  // namespace tavrel::fields
