// The spell editor, driven from the title screen on small spell files of both
// game versions built byte by byte: one edit to the file and back, the boxes'
// bounds and the damage offset, combat and non-combat spells, the lists and
// their unknown values, descriptions, Re-load and a failed save.
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/spells/spell_editor.h"
#include "fields/qt/numeric_field.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::differingPositions;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

const QString kQuestion = QStringLiteral("Do you REALLY want to save your changes?");
const QString kSaved = QStringLiteral("Spells have been saved!");

struct SpellSpec {
    std::string name;
    std::int16_t code = 77, cls = 9, base = 5, effect = 3, monsters = 6, groups = 2, damage1 = 2, damage2 = 7;
    std::array<std::int16_t, 6> stats{11, 12, 13, 14, 15, 16};
    std::int16_t type = 0, description = 0;
};

// Offsets of the fields from the byte after the name, the same in both versions.
enum Offset : std::size_t {
    kCode = 0, kClass = 2, kBase = 4, kEffect = 10, kMonsters = 12, kGroups = 14, kDamage1 = 16, kDamage2 = 18,
    kStats = 22, kType = 36, kDescription = 38,
};

void put16(Bytes& b, std::size_t pos1, std::int16_t v) {
    if (b.size() < pos1 + 1) b.resize(pos1 + 1, 0);
    b[pos1 - 1] = static_cast<std::uint8_t>(v & 0xFF);
    b[pos1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
}

// Every byte no field covers holds a pattern, so a write in the wrong place shows.
Bytes filler(std::size_t n, std::size_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(0x90 + (i * 7 + seed) % 97);
    return b;
}

void putFields(Bytes& b, std::size_t after, const SpellSpec& s, int game) {
    put16(b, after + kCode, s.code);
    put16(b, after + kClass, s.cls);
    put16(b, after + kBase, s.base);
    put16(b, after + kEffect, s.effect);
    put16(b, after + kMonsters, s.monsters);
    put16(b, after + kGroups, s.groups);
    put16(b, after + kDamage1, s.damage1);
    put16(b, after + kDamage2, s.damage2);
    for (std::size_t i = 0; i < 6; ++i) put16(b, after + kStats + 2 * i, s.stats[i]);
    put16(b, after + kType, s.type);
    if (game == 2) put16(b, after + kDescription, s.description);
}

// Tavrel I: 300 bytes before the first 75-byte slot, then a slot per spell and
// an empty slot. Tavrel II: 7 bytes, the count, then the packed records.
BuiltFile spellFile(int game, const std::vector<SpellSpec>& spells) {
    BuiltFile f;
    if (game == 1) {
        f.bytes = filler(300 + 75 * (spells.size() + 1) + 20, 1);
        for (std::size_t n = 0; n < spells.size(); ++n) {
            const std::size_t start = 301 + 75 * n;
            const SpellSpec& s = spells[n];
            put16(f.bytes, start, static_cast<std::int16_t>(s.name.size()));
            std::copy(s.name.begin(), s.name.end(), f.bytes.begin() + static_cast<long>(start + 1));
            f.fixedPart.push_back(start + 2 + s.name.size());
        }
        // Fields written after all names: a 37-character name's type lies in the
        // next slot's first bytes, where the next name's length also stands.
        for (std::size_t n = 0; n < spells.size(); ++n) putFields(f.bytes, f.fixedPart[n], spells[n], 1);
        put16(f.bytes, 301 + 75 * spells.size(), 0);
        return f;
    }
    f.bytes = filler(9, 2);
    put16(f.bytes, 8, static_cast<std::int16_t>(spells.size()));
    for (std::size_t n = 0; n < spells.size(); ++n) {
        const SpellSpec& s = spells[n];
        const std::size_t start = f.bytes.size() + 1;
        const std::size_t L = s.name.size();
        const Bytes rec = filler(130 + L, 3 + n);
        f.bytes.insert(f.bytes.end(), rec.begin(), rec.end());
        put16(f.bytes, start, static_cast<std::int16_t>(L));
        put16(f.bytes, start + 2, static_cast<std::int16_t>(L));
        std::copy(s.name.begin(), s.name.end(), f.bytes.begin() + static_cast<long>(start + 3));
        f.fixedPart.push_back(start + 4 + L);
        putFields(f.bytes, f.fixedPart.back(), s, 2);
    }
    const Bytes tail = filler(10, 5);
    f.bytes.insert(f.bytes.end(), tail.begin(), tail.end());
    return f;
}

std::vector<SpellSpec> threeSpells() {
    SpellSpec a{.name = "Fireball"};
    a.cls = 0;
    a.effect = 1;
    a.description = 1;
    SpellSpec b{.name = "Light"};
    b.type = -1;  // not a combat spell
    b.monsters = 5;
    b.groups = 3;
    b.effect = 14;
    b.description = -1;
    b.base = 1200;
    SpellSpec c{.name = "Odd"};
    c.cls = 40;
    c.effect = 30;
    c.description = 7;
    return {a, b, c};
}

class SpellEditorTest : public EditorTest {
protected:
    SpellEditor* open(int game, std::vector<SpellSpec> spells = threeSpells(), bool withDescriptions = true) {
        built_ = spellFile(game, spells);
        writeBytes(gameFile("tdata2.tvl"), built_.bytes);
        if (withDescriptions) writeBytes(gameFile("tdata31.tvl"), descriptionFile({"zero", "A ball of fire.\r\nHot.", "two"}));
        start(game);
        opening_ = press(QStringLiteral("SpellButton"));
        return window<SpellEditor>();
    }
    std::size_t at(std::size_t k, std::size_t offset) const { return built_.fixedPart[k - 1] + offset; }
    static QStringList listTexts(const SpellEditor* e) {
        QStringList out;
        for (int row = 0; row < e->SpellList->count(); ++row) out << e->SpellList->item(row)->text();
        return out;
    }
    static SpellRecord& spell(std::size_t k) { return app::variables().tables.SpellTable.records.at(k - 1); }

    BuiltFile built_;
    QStringList opening_;
};

TEST_F(SpellEditorTest, OneEditGoesFromTheTitleScreenToTheFileAndBack) {
    for (int game : {2, 1}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game));
        SpellEditor* e = open(game);
        ASSERT_NE(e, nullptr) << opening_.join('|').toStdString();
        EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
        EXPECT_EQ(e->objectName(), "SpellEditor");
        EXPECT_EQ(e->windowTitle(), "Spell Editor");
        EXPECT_FALSE(frame_->titleScreen()->isEnabled());
        EXPECT_EQ(readBytes(install_ / "tdata2.bak"), built_.bytes);
        EXPECT_EQ(listTexts(e), (QStringList{"Fireball", "Light", "Odd"})) << "file order";
        EXPECT_EQ(e->SelectedSpell, 0);
        const std::vector<QWidget*> editing{e->SaveButton, e->RevertButton, e->BaseText,     e->ClassText,
                                            e->EffectText, e->Damage[1],     e->StatsText[5], e->TypeText};
        for (QWidget* w : editing)
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // Tavrel I: no description page, and its file is not read.
        EXPECT_EQ(e->SpellTab->isTabVisible(3), game == 2);
        EXPECT_EQ(app::variables().tables.SpellDescriptions.entries.size(), game == 2 ? 3u : 0u);

        pick(e->SpellList, 1);
        EXPECT_EQ(e->NameText->text(), "Fireball");
        EXPECT_TRUE(e->NameText->isReadOnly());
        EXPECT_EQ(e->Damage[0]->text(), "2");
        EXPECT_EQ(e->Damage[1]->text(), "8");
        EXPECT_EQ(e->ClassText->currentText(), "Fire");
        EXPECT_EQ(e->TypeText->currentText(), "COMBAT");
        EXPECT_FALSE(e->TypeText->isEnabled());
        EXPECT_EQ(e->EffectText->currentText(), "Fried");
        EXPECT_EQ(e->MonstersText->text(), "6");
        EXPECT_EQ(e->StatsText[5]->text(), "16");
        EXPECT_TRUE(e->SaveButton->isEnabled());
        EXPECT_TRUE(e->BaseText->isEnabled());

        typeAndLeave(e->Damage[1], QStringLiteral("10"));
        EXPECT_EQ(e->Damage[1]->text(), "10");
        EXPECT_EQ(spell(1).Damage[1], 9);
        EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
        // 7 became 9: only the low byte of the second damage number changed.
        EXPECT_EQ(differingPositions(built_.bytes, readBytes(gameFile("tdata2.tvl"))),
                  (std::vector<std::size_t>{at(1, kDamage2)}));
        click(e->CloseButton);
        EXPECT_EQ(window<SpellEditor>(), nullptr);
        EXPECT_TRUE(frame_->titleScreen()->isEnabled());
        EXPECT_TRUE(app::variables().tables.SpellTable.records.empty());
        frame_.reset();
        fs::remove(gameFile("tdata31.tvl"));
    }
}

TEST_F(SpellEditorTest, BoxesClampAndStoreByTheirTable) {
    SpellEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->SpellList, 3);
    struct Case {
        const char* box;
        const char* typed;
        bool enter;
        const char* shown;
        std::int16_t SpellRecord::*field;
        std::size_t element;  // for StatsText
        std::int16_t stored;
    };
    const Case cases[] = {
        {"GroupsText", "7", true, "4", &SpellRecord::Groups, 0, 4},
        {"MonstersText", "25", false, "20", &SpellRecord::Monsters, 0, 20},
        {"BaseText", "-5", false, "5", &SpellRecord::BaseLevel, 0, 5},  // no minus sign: "5" typed
        {"StatsText(3)", "60", true, "50", nullptr, 2, 50},
        {"Damage(1)", "12a", false, "12", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " typed " + c.typed);
        auto* box = e->findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        if (c.enter)
            typeAndEnter(box, QString::fromLatin1(c.typed));
        else
            typeAndLeave(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), c.shown);
        if (c.field) {
            EXPECT_EQ(spell(3).*(c.field), c.stored);
        }
    }
    EXPECT_EQ(spell(3).RequiredStats[2], 50);
    EXPECT_EQ(spell(3).Damage[0], 12);

    // Escape in the offset box shows the stored value plus one.
    typeOnly(e->Damage[1], QStringLiteral("123"));
    QTest::keyClick(e->Damage[1], Qt::Key_Escape);
    EXPECT_EQ(e->Damage[1]->text(), "8");
    EXPECT_EQ(spell(3).Damage[1], 7);

    // A stored base level longer than the box: 999 on leaving and on Enter.
    pick(e->SpellList, 2);
    EXPECT_EQ(e->BaseText->text(), "1200");
    e->BaseText->setFocus();
    e->BaseText->clearFocus();
    EXPECT_EQ(e->BaseText->text(), "999");
    EXPECT_EQ(spell(2).BaseLevel, 999);
    spell(2).BaseLevel = 1200;
    pick(e->SpellList, 1);
    pick(e->SpellList, 2);
    e->BaseText->setFocus();
    QTest::keyClick(e->BaseText, Qt::Key_Return);
    EXPECT_EQ(e->BaseText->text(), "999");
    EXPECT_EQ(spell(2).BaseLevel, 999);
}

// Showing a non-combat spell changes nothing; a commit stores what the box
// shows; the type is never written differently.
TEST_F(SpellEditorTest, ANonCombatSpellShowsZerosAndStoresOnlyWhatIsCommitted) {
    SpellEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->SpellList, 2);
    e->SpellTab->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(e->TypeText->currentText(), "NON-COMBAT");
    EXPECT_EQ(e->MonstersText->text(), "0");
    EXPECT_EQ(e->GroupsText->text(), "0");
    EXPECT_EQ(e->EffectText->currentIndex(), -1);
    EXPECT_EQ(spell(2).Monsters, 5);
    EXPECT_EQ(spell(2).Groups, 3);
    EXPECT_EQ(spell(2).Effect, 14);

    // Tabbing through the monsters box stores the 0 it shows.
    e->MonstersText->setFocus(Qt::TabFocusReason);
    QTest::keyClick(e->MonstersText, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(spell(2).Monsters, 0);
    EXPECT_TRUE(e->GroupsText->hasFocus());
    EXPECT_EQ(spell(2).Groups, 3) << "entering a box stores nothing";
    // The click on Save leaves the groups box, which stores its 0 as well.
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(spell(2).Groups, 0);
    EXPECT_EQ(differingPositions(built_.bytes, readBytes(gameFile("tdata2.tvl"))),
              (std::vector<std::size_t>{at(2, kMonsters), at(2, kGroups)}));

    // Choosing an effect for it stores the effect.
    e->EffectText->activated(4);
    EXPECT_EQ(spell(2).Effect, 4);
    EXPECT_EQ(spell(2).SpellType, -1);
}

// Values outside a list are shown as marked entries and kept unless the user
// chooses a real one.
TEST_F(SpellEditorTest, ClassAndEffectOutsideTheirListsAreKeptUnlessChosen) {
    SpellEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ClassText->count(), 23);
    EXPECT_EQ(e->ClassText->itemText(22), "Morkal Movement");
    EXPECT_EQ(e->EffectText->count(), 17);
    EXPECT_EQ(e->EffectText->itemText(16), "Teleported");
    EXPECT_EQ(e->TypeText->count(), 2);
    pick(e->SpellList, 3);
    EXPECT_EQ(e->ClassText->currentText(), "<unknown class 40>");
    EXPECT_EQ(e->EffectText->currentText(), "<unknown effect 30>");
    // Choosing the marked entry again keeps the value.
    e->ClassText->activated(e->ClassText->currentIndex());
    EXPECT_EQ(spell(3).Class, 40);
    pick(e->SpellList, 1);
    EXPECT_EQ(e->ClassText->count(), 23) << "the marked entry goes with its spell";
    pick(e->SpellList, 3);
    e->EffectText->setCurrentIndex(13);
    e->EffectText->activated(13);
    EXPECT_EQ(spell(3).Effect, 13);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    const Bytes after = readBytes(gameFile("tdata2.tvl"));
    EXPECT_EQ(differingPositions(built_.bytes, after), (std::vector<std::size_t>{at(3, kEffect)}));
    EXPECT_EQ(after[at(3, kClass) - 1], 40);
    // Choosing a class stores its code.
    e->ClassText->activated(9);
    EXPECT_EQ(spell(3).Class, 9);
}

TEST_F(SpellEditorTest, DescriptionsShowTheirTextOrWhatIsWrong) {
    SpellEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->DescriptionText->toPlainText(), "None selected!");
    pick(e->SpellList, 1);
    EXPECT_EQ(e->DescriptionText->toPlainText(), "A ball of fire.\nHot.");
    pick(e->SpellList, 2);
    EXPECT_EQ(e->DescriptionText->toPlainText(), "No associated description!");
    pick(e->SpellList, 3);
    EXPECT_EQ(e->DescriptionText->toPlainText(), "This spell names description 7, but tdata31.tvl holds only 3.");

    // Re-load reads the spells again but not the descriptions.
    writeBytes(gameFile("tdata31.tvl"), descriptionFile({"new", "new"}));
    EXPECT_TRUE(click(e->RevertButton).isEmpty());
    pick(e->SpellList, 1);
    EXPECT_EQ(e->DescriptionText->toPlainText(), "A ball of fire.\nHot.");
}

TEST_F(SpellEditorTest, AMissingOrDamagedDescriptionFileStopsNothingElse) {
    SpellEditor* e = open(2, threeSpells(), false);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(opening_.isEmpty());
    pick(e->SpellList, 1);
    EXPECT_EQ(e->DescriptionText->toPlainText(), "Description file (tdata31.tvl) not found!");
    EXPECT_EQ(e->Damage[1]->text(), "8");
    typeAndLeave(e->GroupsText, QStringLiteral("1"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    frame_.reset();

    // Cut inside the second text: one warning at the opening; the first text shows.
    Bytes d = descriptionFile({"zero", "A ball of fire.\r\nHot.", "two"});
    d.resize(d.size() - 12);
    writeBytes(gameFile("tdata31.tvl"), d);
    start(2);
    const QStringList boxes = press(QStringLiteral("SpellButton"));
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains("tdata31.tvl")) << boxes[0].toStdString();
    e = window<SpellEditor>();
    ASSERT_NE(e, nullptr);
    pick(e->SpellList, 1);
    EXPECT_TRUE(e->DescriptionText->toPlainText().startsWith("The description file (tdata31.tvl) is damaged"))
        << e->DescriptionText->toPlainText().toStdString();
    EXPECT_EQ(e->Damage[0]->text(), "2");
}

TEST_F(SpellEditorTest, ReloadDropsTheEditsAndLeavesNothingSelected) {
    SpellEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->SpellList, 3);
    typeAndEnter(e->BaseText, QStringLiteral("33"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata2.tvl")), built_.bytes);
    writeBytes(install_ / "tdata2.bak", {1, 2, 3});
    EXPECT_TRUE(click(e->RevertButton).isEmpty());
    EXPECT_EQ(readBytes(install_ / "tdata2.bak"), (Bytes{1, 2, 3})) << "no new backup";
    EXPECT_EQ(e->SelectedSpell, 0);
    EXPECT_TRUE(e->BaseText->text().isEmpty());
    EXPECT_TRUE(e->NameText->text().isEmpty());
    EXPECT_EQ(e->DescriptionText->toPlainText(), "None selected!");
    EXPECT_EQ(e->ClassText->currentIndex(), -1);
    EXPECT_EQ(e->TypeText->currentIndex(), -1);
    EXPECT_EQ(e->EffectText->currentIndex(), -1);
    EXPECT_EQ(e->ClassText->count(), 23);
    EXPECT_FALSE(e->SaveButton->isEnabled());
    EXPECT_FALSE(e->BaseText->isEnabled());
    EXPECT_EQ(listTexts(e), (QStringList{"Fireball", "Light", "Odd"}));
    pick(e->SpellList, 3);
    EXPECT_EQ(e->BaseText->text(), "5");
}

// Tavrel I: a 37-character name fills its slot, so its type lies in the next
// slot and is shown, with the reason, but never changed.
TEST_F(SpellEditorTest, ATypeSharingBytesWithTheNextSpellSaysWhy) {
    std::vector<SpellSpec> spells = threeSpells();
    spells[0].name = std::string(37, 'x');
    spells[0].type = 3;  // the next slot's name length: the list goes on
    spells[1].name = "abc";
    SpellEditor* e = open(1, spells);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->SpellList->count(), 3);
    pick(e->SpellList, 1);
    EXPECT_FALSE(e->TypeText->isEnabled());
    EXPECT_EQ(e->TypeText->currentText(), "COMBAT");
    EXPECT_TRUE(e->TypeText->toolTip().contains("next spell")) << e->TypeText->toolTip().toStdString();
    // The disabled list still shows its tool tip when the pointer rests on it.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), e->TypeText->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(e->TypeText, &help);
    EXPECT_EQ(QToolTip::text(), e->TypeText->toolTip());
    QToolTip::hideText();
    EXPECT_FALSE(spellTypeWritable(1, spell(1)));
    EXPECT_TRUE(spellTypeWritable(2, spell(1)));
    pick(e->SpellList, 2);
    EXPECT_TRUE(e->TypeText->toolTip().isEmpty());
    EXPECT_TRUE(spellTypeWritable(1, spell(2)));
    pick(e->SpellList, 1);
    typeAndLeave(e->StatsText[0], QStringLiteral("20"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(differingPositions(built_.bytes, readBytes(gameFile("tdata2.tvl"))),
              (std::vector<std::size_t>{at(1, kStats)}));
}

TEST_F(SpellEditorTest, AFailedSaveSaysSoAndKeepsTheEdits) {
    SpellEditor* e = open(1);
    ASSERT_NE(e, nullptr);
    pick(e->SpellList, 1);
    typeAndLeave(e->StatsText[1], QStringLiteral("44"));
    fs::remove(gameFile("tdata2.tvl"));
    const QStringList boxes = click(e->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains("tdata2.tvl")) << boxes[1].toStdString();
    EXPECT_FALSE(boxes.contains(kSaved));
    writeBytes(gameFile("tdata2.tvl"), built_.bytes);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(differingPositions(built_.bytes, readBytes(gameFile("tdata2.tvl"))),
              (std::vector<std::size_t>{at(1, kStats + 2)}));
}

}  // namespace
}  // namespace tavrel::editors::test
