// The confinement editor on a monster file of five records and a confinement
// file built byte by byte: the list from the second monster on, the identity of
// an entry kept with its counts, the save in place, Re-load, and damaged or
// unwritable files.
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/confinement/confinement_editor.h"
#include "tests/editors/editor_test_support.h"

#include <QPushButton>
#include <QTest>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::FileFixture;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

const QString kQuestion = QStringLiteral("         Really save changes?");

std::vector<MonsterSpec> fiveMonsters() {
    std::vector<MonsterSpec> out;
    const char* names[] = {"Nobody", "Bat", "Ogre", "Dragon", "Eel"};
    for (int k = 0; k < 5; ++k) {
        MonsterSpec m{.name = names[k]};
        m.number = static_cast<std::int16_t>(11 * (k + 1));  // 11, 22, 33, 44, 55
        out.push_back(m);
    }
    return out;
}

struct Entry {
    std::int16_t index, number, good, neutral, evil;
};
// Entry 1 belongs to the unlisted first monster; entry 4 holds monsters but does
// not name its monster yet.
const std::vector<Entry> kEntries = {
    {7, 7, 1, 1, 1}, {0, 0, 0, 0, 0}, {2, 33, 0, 4, 0}, {0, 0, 1, 0, 5}, {4, 55, 9, 9, 9}};

// Entry k begins at 49 + 16 (k - 1).
std::size_t entryAt(std::size_t k) { return 49 + 16 * (k - 1); }

// A 48-byte header, the entries, and `tail` bytes after them; every byte no
// field gives keeps the filler pattern.
Bytes confinementFile(const std::vector<Entry>& entries, std::size_t tail = 20) {
    FileFixture f(48 + 16 * entries.size() + tail, 0x31);
    for (std::size_t k = 1; k <= entries.size(); ++k) {
        const Entry& e = entries[k - 1];
        f.i16(entryAt(k), e.index);
        f.i16(entryAt(k) + 2, e.number);
        f.i16(entryAt(k) + 4, e.good);
        f.i16(entryAt(k) + 6, e.neutral);
        f.i16(entryAt(k) + 8, e.evil);
    }
    return f.bytes;
}

class ConfinementTest : public EditorTest {
protected:
    Confinement* open(int game, const Bytes& confinement) {
        writeBytes(gameFile("tdata5.tvl"), monsterFile(game, 1, fiveMonsters()).bytes);
        writeBytes(gameFile("tdata15.tvl"), confinement);
        start(game);
        opening_ = press(QStringLiteral("ConfinementButton"));
        return window<Confinement>();
    }
    static QStringList listTexts(const Confinement* c) {
        QStringList out;
        for (int row = 0; row < c->MonsterNames->count(); ++row) out << c->MonsterNames->item(row)->text();
        return out;
    }
    static QStringList counts(const Confinement* c) {
        return {c->GoodText->text(), c->NeutralText->text(), c->EvilText->text()};
    }
    static ConfinementEntry entry(std::size_t k) { return app::variables().tables.ConfinementTable.at(k); }
    static void expectBoxesEnabled(const Confinement* c, bool name, bool counts) {
        EXPECT_EQ(c->MonsterName->isEnabled(), name);
        for (const QLineEdit* box : {c->GoodText, c->NeutralText, c->EvilText})
            EXPECT_EQ(box->isEnabled(), counts) << box->objectName().toStdString();
    }

    QStringList opening_;
};

TEST_F(ConfinementTest, ListsMonstersFromTheSecondAndSavesEveryEntryInPlace) {
    for (int game : {2, 1}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game));
        const Bytes original = confinementFile(kEntries);
        Confinement* c = open(game, original);
        ASSERT_NE(c, nullptr) << opening_.join('|').toStdString();
        EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
        EXPECT_EQ(c->objectName(), "Confinement");
        EXPECT_EQ(c->windowTitle(), "Confinement Editor");
        EXPECT_EQ(readBytes(install_ / "tdata15.bak"), original);
        EXPECT_EQ(app::variables().tables.ConfinementTable.EntryCount, 5u);
        EXPECT_EQ(listTexts(c), (QStringList{"Bat", "Ogre", "Dragon", "Eel"}));
        expectBoxesEnabled(c, false, false);
        EXPECT_EQ(counts(c), (QStringList{"", "", ""}));
        EXPECT_TRUE(c->SaveButton->isEnabled());
        EXPECT_EQ(c->SaveButton->objectName(), "Save");
        EXPECT_EQ(c->RevertButton->objectName(), "Reload");

        // The third line is monster record 4 and entry 4; picking it names the
        // monster in the entry, as its counts are not all 0.
        pick(c->MonsterNames, 4);
        EXPECT_EQ(c->MonsterNames->currentRow(), 2);
        EXPECT_EQ(c->MonsterName->text(), "Dragon");
        EXPECT_EQ(counts(c), (QStringList{"1", "0", "5"}));
        expectBoxesEnabled(c, true, true);
        EXPECT_EQ(entry(4).MonsterIndex, 3);
        EXPECT_EQ(entry(4).MonsterNumber, 44);

        // Storing a count names the monster; emptying the entry makes it all 0.
        pick(c->MonsterNames, 2);
        typeAndLeave(c->GoodText, QStringLiteral("2"));
        EXPECT_EQ(entry(2).MonsterIndex, 1);
        EXPECT_EQ(entry(2).MonsterNumber, 22);
        EXPECT_EQ(entry(2).GoodCount, 2);
        EXPECT_EQ(entry(2).NeutralCount, 0);
        typeAndLeave(c->GoodText, QStringLiteral("0"));
        EXPECT_EQ(entry(2).MonsterIndex, 0);
        EXPECT_EQ(entry(2).MonsterNumber, 0);
        // One character at most.
        typeAndLeave(c->EvilText, QStringLiteral("12"));
        EXPECT_EQ(c->EvilText->text(), "1");
        typeAndLeave(c->GoodText, QStringLiteral("2"));
        EXPECT_EQ(readBytes(gameFile("tdata15.tvl")), original) << "nothing reaches the file before Save";

        EXPECT_EQ(click(c->SaveButton, QMessageBox::Yes), QStringList{kQuestion});
        FileFixture want{};
        want.bytes = original;
        want.i16(entryAt(2), 1);
        want.i16(entryAt(2) + 2, 22);
        want.i16(entryAt(2) + 4, 2);
        want.i16(entryAt(2) + 8, 1);
        want.i16(entryAt(4), 3);
        want.i16(entryAt(4) + 2, 44);
        EXPECT_EQ(readBytes(gameFile("tdata15.tvl")), want.bytes);

        click(c->CloseButton);
        EXPECT_EQ(window<Confinement>(), nullptr);
        EXPECT_TRUE(frame_->titleScreen()->isEnabled());
        EXPECT_TRUE(app::variables().tables.ConfinementTable.entries.empty());
        frame_.reset();
    }
}

// No at the question writes nothing; Re-load empties the window and reads the
// counts again, but not the monster names.
TEST_F(ConfinementTest, NoWritesNothingAndReloadReadsOnlyTheCountsAgain) {
    const Bytes original = confinementFile(kEntries);
    Confinement* c = open(2, original);
    ASSERT_NE(c, nullptr);
    pick(c->MonsterNames, 3);
    typeAndLeave(c->NeutralText, QStringLiteral("7"));
    EXPECT_EQ(click(c->SaveButton, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata15.tvl")), original);

    std::vector<MonsterSpec> renamed = fiveMonsters();
    renamed[2].name = "Troll";
    writeBytes(gameFile("tdata5.tvl"), monsterFile(2, 1, renamed).bytes);
    std::vector<Entry> changed = kEntries;
    changed[2].neutral = 6;
    writeBytes(gameFile("tdata15.tvl"), confinementFile(changed));

    EXPECT_TRUE(click(c->RevertButton).isEmpty());
    EXPECT_EQ(c->MonsterNames->currentRow(), -1);
    EXPECT_TRUE(c->MonsterNames->selectedItems().isEmpty());
    expectBoxesEnabled(c, false, false);
    EXPECT_EQ(counts(c), (QStringList{"", "", ""}));
    EXPECT_TRUE(c->MonsterName->text().isEmpty());
    EXPECT_EQ(listTexts(c), (QStringList{"Bat", "Ogre", "Dragon", "Eel"}));
    pick(c->MonsterNames, 3);
    EXPECT_EQ(c->MonsterName->text(), "Ogre");
    EXPECT_EQ(counts(c), (QStringList{"0", "6", "0"}));
}

// A confinement file that ends before the last entries: one warning, the
// monsters without an entry are shown without counts, and a save writes only
// the entries the file holds.
TEST_F(ConfinementTest, AShortFileIsReportedAndNothingIsWrittenPastItsEnd) {
    const std::vector<Entry> three(kEntries.begin(), kEntries.begin() + 3);
    const Bytes original = confinementFile(three, 0);
    Confinement* c = open(2, original);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(opening_.size(), 1);
    EXPECT_TRUE(opening_[0].contains("tdata15.tvl")) << opening_[0].toStdString();
    EXPECT_EQ(listTexts(c), (QStringList{"Bat", "Ogre", "Dragon", "Eel"}));

    pick(c->MonsterNames, 5);
    EXPECT_EQ(c->MonsterName->text(), "Eel");
    expectBoxesEnabled(c, true, false);
    EXPECT_EQ(counts(c), (QStringList{"", "", ""}));

    pick(c->MonsterNames, 3);
    expectBoxesEnabled(c, true, true);
    typeAndLeave(c->EvilText, QStringLiteral("3"));
    EXPECT_EQ(click(c->SaveButton, QMessageBox::Yes), QStringList{kQuestion});
    FileFixture want{};
    want.bytes = original;
    want.i16(entryAt(3) + 8, 3);
    EXPECT_EQ(readBytes(gameFile("tdata15.tvl")), want.bytes);
}

// A save that cannot be made names the file and keeps the edits for the next try.
TEST_F(ConfinementTest, AFailedSaveSaysSoAndKeepsTheEdits) {
    const Bytes original = confinementFile(kEntries);
    Confinement* c = open(1, original);
    ASSERT_NE(c, nullptr);
    pick(c->MonsterNames, 2);
    typeAndLeave(c->NeutralText, QStringLiteral("4"));
    fs::remove(gameFile("tdata15.tvl"));
    const QStringList boxes = click(c->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], kQuestion);
    EXPECT_TRUE(boxes[1].contains("tdata15.tvl")) << boxes[1].toStdString();
    EXPECT_FALSE(fs::exists(gameFile("tdata15.tvl")));

    writeBytes(gameFile("tdata15.tvl"), original);
    EXPECT_EQ(click(c->SaveButton, QMessageBox::Yes), QStringList{kQuestion});
    FileFixture want{};
    want.bytes = original;
    want.i16(entryAt(2), 1);
    want.i16(entryAt(2) + 2, 22);
    want.i16(entryAt(2) + 6, 4);
    EXPECT_EQ(readBytes(gameFile("tdata15.tvl")), want.bytes);
}

}  // namespace
}  // namespace tavrel::editors::test
