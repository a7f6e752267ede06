// The Bytes page: the picked record's bytes as the file holds them, tinted and
// named by field, the bytes no field covers marked, an unsaved edit in its own
// tint; and the guild editor's Bytes window, which follows the guild shown.
#include "editors/bytes_view.h"
#include "editors/guilds/guild_editor.h"
#include "editors/monsters/monster_editor.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

namespace tavrel::editors::test {
namespace {

using tavrel::test::readBytes;
using tavrel::test::writeBytes;

class BytesPageTest : public EditorTest, public ::testing::WithParamInterface<int> {
protected:
    MonsterEditor* open(int game) {
        MonsterSpec a{.name = "zombie"};
        a.hits = 120;
        a.number = 11;
        MonsterSpec b{.name = "Bat"};
        b.hits = 8;
        built_ = monsterFile(game, 1, {a, b});
        writeBytes(gameFile("tdata5.tvl"), built_.bytes);
        writeBytes(gameFile("tdata3.tvl"), itemFile(game, 1, {{"Dagger", 1}}));
        start(game);
        press(QStringLiteral("MonsterEditorButton"));
        return window<MonsterEditor>();
    }
    // Shows the Bytes page, as a click on its tab does.
    static BytesView* showBytes(MonsterEditor* e) {
        e->MonsterTab->setCurrentIndex(e->MonsterTab->count() - 2);
        QApplication::processEvents();
        return e->findChild<BytesView*>(QStringLiteral("BytesView"));
    }
    static void clickByte(BytesView* view, std::size_t offset) {
        QTest::mouseClick(view->grid(), Qt::LeftButton, {}, view->byteRect(offset).center());
    }

    BuiltFile built_;
};

INSTANTIATE_TEST_SUITE_P(Games, BytesPageTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "GameI" : "GameII"; });

TEST_P(BytesPageTest, ShowsTheRecordAsTheFileHoldsItTintedAndNamedByField) {
    const int game = GetParam();
    MonsterEditor* e = open(game);
    ASSERT_NE(e, nullptr);
    // The last page of the window but the record table.
    EXPECT_EQ(e->MonsterTab->tabText(e->MonsterTab->count() - 2), QStringLiteral("Bytes"));
    EXPECT_EQ(e->MonsterTab->tabText(e->MonsterTab->count() - 1), QStringLiteral("Table"));
    pick(e->ListofMonsters, 1);
    BytesView* view = showBytes(e);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());

    // The record from its first byte: the NameLength in Tavrel I, the
    // NameLengthCopy two bytes before it in Tavrel II.
    const std::size_t L = 6;  // "zombie"
    const std::size_t first = built_.fixedPart[0] - L - 2 - (game == 1 ? 0 : 2);
    const std::size_t size = game == 1 ? 160 : 336 + L;
    const Bytes file = readBytes(gameFile("tdata5.tvl"));
    ASSERT_EQ(view->record().inFile.size(), size);
    EXPECT_EQ(view->record().inFile, Bytes(file.begin() + std::ptrdiff_t(first - 1),
                                           file.begin() + std::ptrdiff_t(first - 1 + size)));
    EXPECT_EQ(view->record().now, view->record().inFile);

    // HitPoints: six bytes into the fixed part, tinted apart from its neighbours.
    const std::size_t hits = built_.fixedPart[0] - first + 6;
    for (std::size_t o : {hits, hits + 1}) {
        EXPECT_EQ(view->markAt(o), BytesView::Mark::Field);
        EXPECT_EQ(view->toolTipAt(o), QStringLiteral("HitPoints"));
    }
    EXPECT_EQ(view->tintAt(hits), view->tintAt(hits + 1));
    EXPECT_NE(view->tintAt(hits), view->tintAt(hits - 1));  // MonsterNumber
    EXPECT_NE(view->tintAt(hits), view->tintAt(hits + 2));  // Groups
    EXPECT_EQ(view->toolTipAt(hits - 1), QStringLiteral("MonsterNumber"));

    // The five bytes after Groups belong to no field; so does Tavrel II's NameLengthCopy.
    for (std::size_t o = hits + 3; o < hits + 8; ++o) {
        EXPECT_EQ(view->markAt(o), BytesView::Mark::Uncovered) << o;
        EXPECT_NE(view->tintAt(o), view->tintAt(hits));
    }
    EXPECT_EQ(view->markAt(hits + 8), BytesView::Mark::Field);  // FirstLevel
    EXPECT_EQ(view->markAt(0), game == 1 ? BytesView::Mark::Field : BytesView::Mark::Uncovered);

    // A click on a field's byte names the field and its value beside the view;
    // one on an uncovered byte says no field covers it.
    clickByte(view, hits + 1);
    EXPECT_TRUE(view->pickedText().contains(QStringLiteral("HitPoints"))) << view->pickedText().toStdString();
    EXPECT_TRUE(view->pickedText().contains(QStringLiteral("Value: 120"))) << view->pickedText().toStdString();
    clickByte(view, hits + 4);
    EXPECT_TRUE(view->pickedText().contains(QStringLiteral("No field"))) << view->pickedText().toStdString();

    // Every line fits the view: it never scrolls sideways.
    EXPECT_GE(view->scrollArea()->viewport()->width(), view->grid()->width());
}

// The largest record there is, a Tavrel II monster named with 32767 bytes:
// its five-digit offsets fit their column, and its last byte is picked by a click.
TEST_F(BytesPageTest, TheLargestRecordsOffsetsFitAndItsLastByteIsPicked) {
    MonsterSpec big{.name = std::string(32767, 'Q')};
    built_ = monsterFile(2, 1, {big});
    writeBytes(gameFile("tdata5.tvl"), built_.bytes);
    writeBytes(gameFile("tdata3.tvl"), itemFile(2, 1, {{"Dagger", 1}}));
    start(2);
    press(QStringLiteral("MonsterEditorButton"));
    auto* e = window<MonsterEditor>();
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 1);
    BytesView* view = showBytes(e);
    ASSERT_NE(view, nullptr);
    const std::size_t n = view->record().now.size();
    ASSERT_GT(n, 32767u);
    const QString lastOffset = QString::number((n - 1) / 16 * 16);
    ASSERT_EQ(lastOffset.size(), 5);
    // The last line's offset is drawn whole, not cut to the digits its column
    // had room for: its ink spans about the width of all five digits.
    const QRect lastLine = view->byteRect(n - 1);
    const QImage strip =
        view->grid()->grab(QRect(0, lastLine.top(), view->byteRect(0).left(), lastLine.height())).toImage();
    const QColor base = view->grid()->palette().base().color();
    int left = strip.width(), right = -1;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (strip.pixelColor(x, y) != base) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const QFontMetrics metrics = view->grid()->fontMetrics();
    EXPECT_GT(right - left + 1, metrics.horizontalAdvance(lastOffset) - metrics.horizontalAdvance(QLatin1Char('0')) / 2)
        << "the offset " << lastOffset.toStdString() << " is cut";
    // Clicked at its place in the grid, far down the scrolled view.
    view->scrollArea()->ensureVisible(view->byteRect(n - 1).center().x(), view->byteRect(n - 1).center().y());
    QApplication::processEvents();
    clickByte(view, n - 1);
    EXPECT_TRUE(view->pickedText().contains(QStringLiteral("Offset")) ||
                view->pickedText().contains(QStringLiteral("No field")))
        << view->pickedText().toStdString();
    EXPECT_FALSE(view->pickedText().isEmpty());
}

TEST_P(BytesPageTest, AnEditNotYetSavedShowsItsNewBytesInAnotherTint) {
    MonsterEditor* e = open(GetParam());
    ASSERT_NE(e, nullptr);
    pick(e->ListofMonsters, 1);
    BytesView* view = showBytes(e);
    ASSERT_NE(view, nullptr);
    const std::size_t hits = view->record().map.offsetOf("HitPoints");
    const QColor fieldTint = view->tintAt(hits);

    e->MonsterTab->setCurrentIndex(0);
    typeAndLeave(e->HitsText, QStringLiteral("300"));
    view = showBytes(e);
    EXPECT_EQ(view->markAt(hits), BytesView::Mark::Edited);
    EXPECT_EQ(view->markAt(hits + 1), BytesView::Mark::Edited);
    EXPECT_NE(view->tintAt(hits), fieldTint);
    EXPECT_EQ(view->toolTipAt(hits), QStringLiteral("HitPoints (edited, not saved)"));
    // The new bytes show; the file still holds the old ones.
    EXPECT_EQ(view->record().now[hits], 300 & 0xFF);
    EXPECT_EQ(view->record().now[hits + 1], 300 >> 8);
    EXPECT_EQ(view->record().inFile[hits], 120);
    // No other byte changed.
    for (std::size_t o = 0; o < view->record().now.size(); ++o) {
        if (o != hits && o != hits + 1) {
            EXPECT_NE(view->markAt(o), BytesView::Mark::Edited) << o;
        }
    }
    // An undo while the page is shown puts the old bytes back at once; a redo the new.
    e->undoStack()->undo();
    EXPECT_EQ(view->markAt(hits), BytesView::Mark::Field);
    EXPECT_EQ(view->record().now[hits], 120);
    e->undoStack()->redo();
    EXPECT_EQ(view->markAt(hits), BytesView::Mark::Edited);
    EXPECT_EQ(view->record().now[hits], 300 & 0xFF);
    clickByte(view, hits);
    EXPECT_TRUE(view->pickedText().contains(QStringLiteral("Value: 300")));
    EXPECT_TRUE(view->pickedText().contains(QStringLiteral("In the file: 120")));

    // Once saved, the file holds the new bytes and the edit tint is gone.
    click(e->SaveButton, QMessageBox::Yes);
    EXPECT_EQ(view->markAt(hits), BytesView::Mark::Field);
    EXPECT_EQ(view->record().inFile[hits], 300 & 0xFF);
}

class BytesWindowTest : public EditorTest {};

TEST_F(BytesWindowTest, TheGuildEditorsButtonOpensAWindowThatFollowsTheGuildShown) {
    std::vector<GuildSpec> guilds;
    for (int k = 1; k <= 3; ++k) guilds.push_back(GuildSpec{.name = "Guild " + std::to_string(k)});
    const GuildRaceFile built = guildRaceFile(2, {RaceSpec{.name = "Elf"}}, guilds);
    writeBytes(gameFile("tdata1.tvl"), built.bytes);
    start(2);
    press(QStringLiteral("GuildButton"));
    auto* e = window<GuildEditor>();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->BytesWindowButton, nullptr);
    EXPECT_EQ(e->BytesWindowButton->text(), QStringLiteral("&Bytes"));

    click(e->BytesWindowButton);
    QDialog* w = e->BytesWindowButton->bytesWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    BytesView* view = w->findChild<BytesView*>(QStringLiteral("BytesView"));
    ASSERT_NE(view, nullptr);
    auto shownFrom = [&](std::size_t k) {
        const std::size_t pos = built.guilds[k - 1];
        const std::size_t L = std::string("Guild 1").size();
        return Bytes(built.bytes.begin() + std::ptrdiff_t(pos - 1), built.bytes.begin() + std::ptrdiff_t(pos - 1 + 300 + L));
    };
    EXPECT_EQ(view->record().inFile, shownFrom(1));
    EXPECT_EQ(view->toolTipAt(2 + 7), QStringLiteral("HitRating"));
    // The 244 bytes after the ability rates belong to no field.
    EXPECT_EQ(view->markAt(2 + 7 + 54), BytesView::Mark::Uncovered);

    EXPECT_GE(view->scrollArea()->viewport()->width(), view->grid()->width());

    click(e->PlusButton);
    EXPECT_EQ(view->record().inFile, shownFrom(2));
}

}  // namespace
}  // namespace tavrel::editors::test
