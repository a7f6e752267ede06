// Type-ahead in editable combo boxes.
#include "app/auto_complete_combo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrel::app {
namespace {

class AutoCompleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.setEditable(true);
        box.addItems({"Axe", "Bow", "Broad Sword"});
        box.setCurrentIndex(0);
        box.lineEdit()->selectAll();
    }
    // Types `c` through AutoCompleteCombo; returns the code it leaves.
    int type(char c) {
        int code = static_cast<unsigned char>(c);
        AutoCompleteCombo(&box, code);
        return code;
    }
    QString text() const { return box.lineEdit()->text(); }
    QString selected() const { return box.lineEdit()->selectedText(); }
    int selectionStart() const { return box.lineEdit()->selectionStart(); }

    QComboBox box;
};

TEST_F(AutoCompleteTest, TypingCompletesTheFirstEntryAndSelectsItsTail) {
    EXPECT_EQ(type('b'), 0);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(text(), "Bow");
    EXPECT_EQ(selectionStart(), 1);
    EXPECT_EQ(selected(), "ow");

    EXPECT_EQ(type('R'), 0);
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(text(), "Broad Sword");
    EXPECT_EQ(selectionStart(), 2);
    EXPECT_EQ(selected(), "oad Sword");
}

TEST_F(AutoCompleteTest, NoMatchKeepsTheEntryAndOnlyMovesTheSelection) {
    type('b');
    EXPECT_EQ(type('z'), 0);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(text(), "Bow");
    EXPECT_EQ(selectionStart(), 2);
    EXPECT_EQ(selected(), "w");
}

TEST_F(AutoCompleteTest, WithoutASelectionTheCharacterIsAddedToTheWholeText) {
    box.lineEdit()->setText("Br");
    box.lineEdit()->deselect();
    EXPECT_EQ(type('o'), 0);
    EXPECT_EQ(text(), "Broad Sword");
    EXPECT_EQ(selected(), "ad Sword");

    box.lineEdit()->setText("a");
    box.lineEdit()->deselect();
    type('x');
    EXPECT_EQ(text(), "Axe");
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(selected(), "e");
}

TEST_F(AutoCompleteTest, ControlKeysAndWideCharactersPassUntouched) {
    for (int code : {8, 13, 27, 0, 31, 128, 200}) {
        int c = code;
        AutoCompleteCombo(&box, c);
        EXPECT_EQ(c, code);
        EXPECT_EQ(text(), "Axe");
        EXPECT_EQ(selected(), "Axe");
    }
}

TEST_F(AutoCompleteTest, KeyPressesInTheBoxGoThroughTheTypeAhead) {
    installAutoCompleteCombo(&box);
    box.setCurrentIndex(0);
    box.lineEdit()->selectAll();
    QTest::keyClicks(box.lineEdit(), "br");
    EXPECT_EQ(text(), "Broad Sword");
    EXPECT_EQ(selected(), "oad Sword");
    QTest::keyClick(box.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(text(), "Br");
}

}  // namespace
}  // namespace tavrel::app

namespace tavrel::app {
namespace {

// Delete carries the character code 127 on this platform but is an editing key:
// it reaches the box like Backspace and is never taken as a typed character.
TEST_F(AutoCompleteTest, DeleteAndEditingKeysReachTheBox) {
    installAutoCompleteCombo(&box);
    box.setCurrentIndex(1);
    box.lineEdit()->setCursorPosition(0);
    // As the X11 platform sends it.
    QTest::sendKeyEvent(QTest::Click, box.lineEdit(), Qt::Key_Delete, QString(QChar(0x7F)), Qt::NoModifier);
    EXPECT_EQ(text(), "ow");
    QTest::keyClick(box.lineEdit(), Qt::Key_End);
    QTest::keyClick(box.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(text(), "o");
}

// The list is the editor's: Enter on a text that names no entry adds nothing to it.
TEST_F(AutoCompleteTest, EnterAddsNoEntryToTheList) {
    installAutoCompleteCombo(&box);
    box.lineEdit()->setText("Ax");
    QTest::keyClick(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box.count(), 3);
    EXPECT_EQ(box.findText("Ax"), -1);
}

}  // namespace
}  // namespace tavrel::app
