#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

namespace tavrel::fields {
namespace {

struct Rec {
    std::int16_t hits = 45;
    std::int16_t maxHits = 45;
    std::int16_t low = 3;
    std::int16_t high = 18;
};

// A small editor window: a record list with two records, a few boxes, and a
// button to move the focus to.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        list = new QListWidget;
        list->addItems({"first", "second"});
        box = new QLineEdit;
        box->setObjectName("HitsText");
        other = new QLineEdit;
        other->setObjectName("OtherText");
        for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(box), static_cast<QWidget*>(other)})
            layout->addWidget(w);
        records[0].hits = 45;
        records[1].hits = 300;
        QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) { showRecord(row); });
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    RecordFields<Rec> fields{[this] { return current; }};

    // The editor's list handler: the picked record becomes current and is shown.
    void showRecord(int row) {
        current = row >= 0 ? &records[row] : nullptr;
        NumericField::showAll(window.get());
    }
    void pick(int row) {
        if (list->currentRow() == row) showRecord(row);
        else list->setCurrentRow(row);
    }

    void focus(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }

    // What the rules' lambdas capture lives as long as the window: closing the
    // window at the end of a test leaves the focused box, which commits.
    std::array<Rec, 2> records{};
    Rec* current = nullptr;
    int version = 1;
    int stores = 0;
    std::unique_ptr<QWidget> window;
    QListWidget* list = nullptr;
    QLineEdit* box = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(Window, TypedCharactersAreFilteredButPastedTextReachesTheCommit) {
    struct Case {
        const char* extras;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"", "1a 2-3.4", "1234"},
        {"-", "-1.5x", "-15"},
        {".", "-1.5x", "1.5"},
        {"-.", "1-.-", "1-.-"},  // the filter does not place the signs; the commit does
        {"", "123456", "1234"},      // the box accepts four characters
    };
    pick(0);
    for (const Case& c : cases) {
        bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(-10, 5000).extras(c.extras).maxLength(4));
        box->clear();
        focus(box);
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text().toStdString(), c.shown) << "extras '" << c.extras << "' typed " << c.typed;
    }

    // Text composed by an input method is filtered like typed text.
    box->clear();
    QInputMethodEvent composed;
    composed.setCommitString("1a-2");
    QApplication::sendEvent(box, &composed);
    EXPECT_EQ(box->text(), "12");

    // Pasted text is not filtered; leaving the box finds it is not a number.
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(-10, 5000).maxLength(4));
    box->clear();
    focus(box);
    QApplication::clipboard()->setText("ab");
    QTest::keySequence(box, QKeySequence::Paste);
    EXPECT_EQ(box->text(), "ab");
    // Editing keys are not typed characters.
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), "b");
    focus(other);
    EXPECT_EQ(box->text(), "45");
    EXPECT_EQ(records[0].hits, 45);

    // Pasting is held to the box's length too.
    focus(box);
    QApplication::clipboard()->setText("123456");
    QTest::keySequence(box, QKeySequence::Paste);
    EXPECT_EQ(box->text(), "45");
}

TEST_F(Window, AFilterByGameVersionFollowsTheVersionInForce) {
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits))
                         .byGameVersion([&] { return version; }, Limits{0, 1, "", 1}, Limits{0, 10, ".", 3}));
    pick(0);
    const struct {
        int version;
        const char* typed;
        const char* shown;
    } cases[] = {{1, "1.5", "1"}, {2, "1.5", "1.5"}, {2, "10.25", "10."}, {0, "x-1", "x-1"}};
    for (const auto& c : cases) {
        version = c.version;
        box->clear();
        focus(box);
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text().toStdString(), c.shown) << "version " << c.version << " typed " << c.typed;
    }
    // A stored 10 is shown in full in a box of one character.
    records[0].hits = 10;
    version = 1;
    NumericField::of(box)->show();
    EXPECT_EQ(box->text(), "10");
}

TEST_F(Window, EscapeEnterAndLeavingTheBox) {
    NumericField* field =
        bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(1, 4).maxLength(1).afterStore([&] { ++stores; }));
    EXPECT_EQ(NumericField::of(box), field);
    pick(0);
    EXPECT_EQ(box->text(), "45");  // shown, not stored, although past the maximum
    EXPECT_EQ(stores, 0);

    // Escape restores the record's value; nothing is stored.
    focus(box);
    box->setText("123");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "45");
    EXPECT_EQ(records[0].hits, 45);

    // Enter commits at once and keeps the focus.
    box->setText("9");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), "4");
    EXPECT_EQ(records[0].hits, 4);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(stores, 1);
    QTest::keyClick(box, Qt::Key_Enter);  // the keypad's Enter too
    EXPECT_EQ(stores, 2);

    // Leaving commits the same value again, without effect.
    focus(other);
    EXPECT_EQ(records[0].hits, 4);
    EXPECT_EQ(stores, 3);

    // An emptied box, when left, shows the record's value again.
    focus(box);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    focus(other);
    EXPECT_EQ(box->text(), "4");
    EXPECT_EQ(records[0].hits, 4);

    // Minimum 1 with 0, by leaving.
    focus(box);
    QTest::keyClicks(box, "0");
    focus(other);
    EXPECT_EQ(box->text(), "1");
    EXPECT_EQ(records[0].hits, 1);
}

TEST_F(Window, EnterAndEscapeStayInTheBoxOfADialog) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* dialogBox = new QLineEdit;
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    layout->addWidget(dialogBox);
    layout->addWidget(ok);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    pick(1);
    bindNumeric(dialogBox, NumericFieldRule(fields(&Rec::hits)).bounds(1, 5000));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    focus(dialogBox);
    dialogBox->setText("7000");
    QTest::keyClick(dialogBox, Qt::Key_Return);
    QTest::keyClick(dialogBox, Qt::Key_Escape);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(records[1].hits, 5000);
    EXPECT_EQ(dialogBox->text(), "5000");
}

TEST_F(Window, EnteringTheBoxSelectsAllItsText) {
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(1, 5000).maxLength(4));
    pick(1);
    ASSERT_EQ(box->text(), "300");

    // By the keyboard...
    focus(other);
    QTest::keyClick(other, Qt::Key_Backtab);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), "300");
    QTest::keyClicks(box, "7");
    EXPECT_EQ(box->text(), "7");

    // ...and by a click, which would otherwise place the cursor.
    focus(other);
    EXPECT_EQ(records[1].hits, 7);
    box->setText("250");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), "250");
    // A second click, in the box that has the focus, places the cursor as usual.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
    EXPECT_EQ(box->selectedText(), "");
}

TEST_F(Window, AReadOnlyBoxTakesNoTypingButStillCommits) {
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(0, 998).maxLength(3));
    box->setReadOnly(true);
    pick(0);
    focus(box);
    QTest::keyClicks(box, "5");
    EXPECT_EQ(box->text(), "45");

    // Enter and leaving store the shown value again.
    records[0].hits = 12;
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(records[0].hits, 45);
    records[0].hits = 12;
    focus(other);
    EXPECT_EQ(records[0].hits, 45);
    // Escape shows the record's value.
    focus(box);
    records[0].hits = 12;
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "12");
}

// The commit of a box that is left runs before a click on the record list makes
// another record current, so the value goes to the record it was typed for.
TEST_F(Window, LeavingForTheRecordListStoresIntoTheRecordTheValueWasTypedFor) {
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(1, 5000).maxLength(4));
    pick(0);
    focus(box);
    QTest::keyClicks(box, "77");
    ASSERT_EQ(box->text(), "77");

    const QRect second = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(list->currentRow(), 1);
    EXPECT_EQ(records[0].hits, 77);
    EXPECT_EQ(records[1].hits, 300);
    EXPECT_EQ(box->text(), "300");

    // And back by the keyboard: the list has the focus, so the box was left already.
    focus(box);
    QTest::keyClicks(box, "9");
    focus(list);
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentRow(), 0);
    EXPECT_EQ(records[1].hits, 9);
    EXPECT_EQ(records[0].hits, 77);
    EXPECT_EQ(box->text(), "77");
}

TEST_F(Window, MirroredPairAndPartnerBoxes) {
    // The two hit point boxes show one value.
    auto* hits0 = box;
    auto* hits1 = other;
    bindNumeric(hits0, NumericFieldRule(fields(&Rec::hits)).bounds(1, 999).maxLength(3).mirrored(fields(&Rec::maxHits)))
        ->mirrorBox(hits1);
    bindNumeric(hits1, NumericFieldRule(fields(&Rec::maxHits)).bounds(1, 999).maxLength(3).mirrored(fields(&Rec::hits)))
        ->mirrorBox(hits0);
    records[0].maxHits = 60;
    pick(0);
    EXPECT_EQ(hits0->text(), "45");
    EXPECT_EQ(hits1->text(), "60");
    focus(hits1);
    hits1->setText("1200");
    focus(hits0);
    EXPECT_EQ(hits0->text(), "999");
    EXPECT_EQ(hits1->text(), "999");
    EXPECT_EQ(records[0].hits, 999);
    EXPECT_EQ(records[0].maxHits, 999);

    // A low and a high box bounded by each other's text.
    auto* low = new QLineEdit(window.get());
    auto* high = new QLineEdit(window.get());
    bindNumeric(low, NumericFieldRule(fields(&Rec::low)).onEnter({atMostTextOf(textOf(high)), atLeast(1)}).maxLength(2));
    bindNumeric(high, NumericFieldRule(fields(&Rec::high)).onEnter({atMost(99), atLeastTextOf(textOf(low))}).maxLength(2));
    NumericField::of(low)->show();
    NumericField::of(high)->show();
    low->show();
    high->show();
    focus(low);
    QTest::keyClicks(low, "20");
    QTest::keyClick(low, Qt::Key_Return);
    EXPECT_EQ(low->text(), "18");
    EXPECT_EQ(records[0].low, 18);
    low->setText("3");
    NumericField::of(low)->enter();
    focus(high);
    QTest::keyClicks(high, "2");
    QTest::keyClick(high, Qt::Key_Return);
    EXPECT_EQ(high->text(), "3");
    EXPECT_EQ(records[0].high, 3);
}

TEST_F(Window, AButtonsAccessKeyCommitsTheBoxBeforeTheButtonActs) {
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(1, 5000).maxLength(4));
    auto* save = new QPushButton("&Save", window.get());
    save->show();
    std::optional<std::int16_t> seen;
    QObject::connect(save, &QPushButton::clicked, [&] { seen = records[0].hits; });
    pick(0);
    focus(box);
    QTest::keyClicks(box, "77");
    QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 2000));
    EXPECT_EQ(*seen, 77);
    EXPECT_TRUE(box->hasFocus());
}

TEST_F(Window, CommitFocusedAndDestroyingAFocusedBox) {
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(1, 5000));
    pick(1);
    focus(box);
    box->setText("6000");
    NumericField::commitFocused();  // a button pressed by its access key
    EXPECT_EQ(records[1].hits, 5000);
    EXPECT_EQ(box->text(), "5000");

    // A box destroyed while it has the focus is left alone.
    box->setText("17");
    delete box;
    box = nullptr;
    EXPECT_EQ(records[1].hits, 5000);
}

}  // namespace
}  // namespace tavrel::fields

namespace tavrel::fields {
namespace {

// A stored value longer than the box accepts (a stored 1234 in a box of two
// characters) can be cut down key by key: only edits that lengthen the text past
// the box's length are refused.
TEST_F(Window, AValueLongerThanTheBoxCanBeShortenedKeyByKey) {
    records[0].hits = 1234;
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(1, 5000).maxLength(2));
    pick(0);
    focus(box);
    ASSERT_EQ(box->text(), "1234");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "123");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), "23");
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, "4");
    EXPECT_EQ(box->text(), "23");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(records[0].hits, 23);
}

// A stored number wider than its box shows from its sign and first digits (a
// right-aligned box would cut those off) and whole in the box's tool tip; a
// number that fits has no tool tip.
TEST_F(Window, ANumberWiderThanItsBoxShowsItsFirstDigitsAndWholeInTheToolTip) {
    records[0].hits = -16428;
    records[1].hits = 7;
    box->setFixedWidth(box->fontMetrics().horizontalAdvance("888") + 14);
    box->setAlignment(Qt::AlignRight);
    bindNumeric(box, NumericFieldRule(fields(&Rec::hits)).bounds(1, 5000).maxLength(4));
    pick(0);
    ASSERT_EQ(box->text(), "-16428");
    EXPECT_FALSE(textFits(box));
    EXPECT_EQ(box->cursorPosition(), 0) << "the view starts at the sign";
    const QPoint at = box->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &help);
    EXPECT_EQ(QToolTip::text(), Qt::convertFromPlainText("-16428", Qt::WhiteSpaceNormal));
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));

    pick(1);
    ASSERT_EQ(box->text(), "7");
    EXPECT_TRUE(textFits(box));
    QApplication::sendEvent(box, &help);
    EXPECT_TRUE(QToolTip::text().isEmpty()) << "a number that fits has no tool tip";
}

}  // namespace
}  // namespace tavrel::fields
