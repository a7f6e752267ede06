// The item editor, driven from the title screen on small files of both game
// versions: an edit on each page to its place in the file, the boxes' bounds,
// the guild levels, the spell list, descriptions, Re-load, and damaged or
// missing files.
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/items/item_editor.h"
#include "fields/qt/numeric_field.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::differingPositions;
using tavrel::test::FileFixture;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

// kQuestion and kSaved are compared with the list of message box texts that click() returns.
const QString kQuestion = QStringLiteral("Do you REALLY want to save your changes?");
const QString kSaved = QStringLiteral("Items have been saved!");

// One item's values; any field a test does not set keeps its default here.
struct ItemSpec {
    std::string name;
    std::int16_t number = 0, attack = 10, defence = 20;
    std::int32_t cost = 500;
    std::array<float, 13> specials{};  // Tavrel I: 0 or 1, 1..6 only
    std::int16_t swings = 2, spell = 0, spellExtra = 0, spellQuantity = 0;
    std::array<std::int16_t, 12> guilds{};
    std::int16_t ratio = 4;
    float attackMod = 1.5f;
    std::int16_t hands = 1;
    std::array<std::int16_t, 6> required{}, modifiers{};
    std::int16_t description = -1;  // Tavrel II
};

// Offsets of the fields from the byte after the name.
struct ItemOffsets {
    // These offsets are the same in both games; the ones declared next are set by the constructor.
    std::size_t number = 0, attack = 2, defence = 4, cost = 6, flagsI = 14, specialsII = 14;
    std::size_t swings, spell, extra, quantity, guilds, ratio, attackMod, hands, required, modifiers;
    std::size_t descriptionII = 244;
    explicit ItemOffsets(int game) {
        // From swings to hands game 2 lies 52 bytes further on than game 1, the size of 13
        // four-byte specials; swings sits at 18 in game 1 and at 70 in game 2.
        const std::size_t g = game == 1 ? 0 : 52;
        swings = 18 + g;
        spell = 22 + g;
        extra = 24 + g;
        quantity = 26 + g;
        guilds = 30 + g;
        ratio = 34 + g;
        attackMod = 36 + g;
        hands = 44 + g;
        // The required and modifier blocks do not follow that shift; each holds six int16 words
        // (12 bytes), and the modifiers begin 14 bytes after the required stats.
        required = game == 1 ? 52 : 124;
        modifiers = game == 1 ? 66 : 138;
    }
};

// Writes one item's fields from f0, the position after its name; the 12 guild flags are packed one
// bit each, so guilds[1] = 1 alone gives 0b10.
void itemFields(FileFixture& f, std::size_t f0, int game, const ItemSpec& r) {
    const ItemOffsets o(game);
    f.i16(f0 + o.number, r.number);
    f.i16(f0 + o.attack, r.attack);
    f.i16(f0 + o.defence, r.defence);
    f.i32(f0 + o.cost, r.cost);
    f.i16(f0 + o.swings, r.swings);
    f.i16(f0 + o.spell, r.spell);
    f.i16(f0 + o.extra, r.spellExtra);
    f.i16(f0 + o.quantity, r.spellQuantity);
    std::uint16_t guilds = 0;
    for (int g = 0; g < 12; ++g)
        if (r.guilds[g]) guilds |= std::uint16_t(1u << g);
    f.i16(f0 + o.guilds, static_cast<std::int16_t>(guilds));
    f.i16(f0 + o.ratio, r.ratio);
    f.f32(f0 + o.attackMod, r.attackMod);
    f.i16(f0 + o.hands, r.hands);
    for (int i = 0; i < 6; ++i) {
        f.i16(f0 + o.required + 2 * i, r.required[i]);
        f.i16(f0 + o.modifiers + 2 * i, r.modifiers[i]);
    }
    // Game 1 keeps its first six specials as a bit word, a bit set only where the special is
    // exactly 1; game 2 writes all 13 floats and the description number.
    if (game == 1) {
        std::uint16_t flags = 0;
        for (int i = 0; i < 6; ++i)
            if (r.specials[i] == 1) flags |= std::uint16_t(1u << i);
        f.i16(f0 + o.flagsI, static_cast<std::int16_t>(flags));
    } else {
        for (int i = 0; i < 13; ++i) f.f32(f0 + o.specialsII + 4 * i, r.specials[i]);
        f.i16(f0 + o.descriptionII, r.description);
    }
}

// An item file of `game` holding the records in order, then a name length of 0.
BuiltFile itemRecordFile(int game, int gameIIVersion, const std::vector<ItemSpec>& items) {
    return recordFile(game, gameIIVersion, {375, 125, 292}, items,
                      [game](FileFixture& f, std::size_t f0, const ItemSpec& r) { itemFields(f, f0, game, r); });
}

// The spell file as the item editor reads its names: Tavrel I 75-byte slots
// from position 151, Tavrel II records of 130 + L bytes from position 12.
Bytes spellFile(int game, const std::vector<std::string>& names) {
    if (game == 1) {
        // With three names this makes 450 bytes: names at 151, 226 and 301, then a zero length
        // word at 376 ending the list.
        FileFixture f(150 + 75 * (names.size() + 1));
        for (std::size_t k = 0; k < names.size(); ++k) f.name(151 + 75 * k, names[k]);
        f.i16(151 + 75 * names.size(), 0);
        return f.bytes;
    }
    // Game 2 records are 130 + L bytes: "Fireball" at 12, "Frost" at 150, "Heal" at 285, and the
    // zero word at 419.
    FileFixture f(11);
    std::size_t pos = 12;
    for (const std::string& n : names) {
        f.name(pos, n);
        f.grow(pos, 130 + n.size());
        pos += 130 + n.size();
    }
    f.i16(pos, 0);
    return f.bytes;
}

const std::vector<std::string> kSpells = {"Fireball", "Frost", "Heal"};

// Item 3 keeps charges 4 and extra 9 with no spell, has a cost above what its box takes, ratio 0
// and a negative modifier, to test showing values without changing them.
std::vector<ItemSpec> threeItems() {
    ItemSpec a{.name = "Placeholder"};
    ItemSpec b{.name = "Long Sword", .number = 3};
    b.spell = 2;
    b.spellExtra = 7;
    b.spellQuantity = 5;
    b.guilds[1] = 1;
    b.ratio = 10;
    b.required = {12, 0, 0, 0, 0, 0};
    b.modifiers = {0, 0, 0, 2, 0, 0};
    b.description = 1;
    b.specials[0] = 1;
    ItemSpec c{.name = "Odd Ring", .number = 7, .attack = -3, .cost = 1500000000};
    c.spell = 0;
    c.spellExtra = 9;
    c.spellQuantity = 4;
    c.ratio = 0;
    c.attackMod = -2.5f;
    c.description = 0;
    return {a, b, c};
}

// Writes a little-endian int16 at a 1-based position, the counterpart of get16.
void put16(Bytes& b, std::size_t pos, std::int16_t v) {
    b[pos - 1] = static_cast<std::uint8_t>(v & 0xFF);
    b[pos] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
}
std::int16_t get16(const Bytes& b, std::size_t pos) { return static_cast<std::int16_t>(b[pos - 1] | (b[pos] << 8)); }

class ItemEditorTest : public EditorTest {
protected:
    // Writes the item, spell and (game 2 only, unless turned off) description files, then opens
    // the editor from the title screen and keeps any message box texts.
    ItemEditor* open(int game, int gameIIVersion = 1, std::vector<ItemSpec> items = threeItems(),
                     bool withDescriptions = true) {
        built_ = itemRecordFile(game, gameIIVersion, items);
        writeBytes(gameFile("tdata3.tvl"), built_.bytes);
        writeBytes(gameFile("tdata2.tvl"), spellFile(game, kSpells));
        if (game == 2 && withDescriptions)
            writeBytes(gameFile("tdata20.tvl"), descriptionFile({"A plain ring.", "Sharp.\r\nVery sharp."}));
        start(game, gameIIVersion);
        opening_ = press(QStringLiteral("ItemEditorButton"));
        return window<ItemEditor>();
    }
    // fixedPart[k - 1] is the 1-based position just after item k's name.
    std::size_t at(std::size_t k, std::size_t offset) const { return built_.fixedPart[k - 1] + offset; }
    // k goes to ItemTable.at unchanged, so the item in list row k is record(k).
    static ItemRecord& record(std::size_t k) { return app::variables().tables.ItemTable.at(k); }
    static QLineEdit* box(ItemEditor* e, const char* name) {
        auto* b = e->findChild<QLineEdit*>(QString::fromLatin1(name));
        // A missing box records a failure without stopping, and null is returned for the caller to
        // assert.
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    static QStringList listTexts(const ItemEditor* e) {
        QStringList out;
        for (int row = 0; row < e->ListofItems->count(); ++row) out << e->ListofItems->item(row)->text();
        return out;
    }

    BuiltFile built_;
    QStringList opening_;
};

// One edit on each page goes to its own bytes; every other byte stays.
TEST_F(ItemEditorTest, AnEditOnEachPageIsSavedAtItsOffset) {
    // Three runs: game 2 with each of its two sub-versions, then game 1.
    for (const auto& [game, sub] : {std::pair{2, 1}, std::pair{2, 0}, std::pair{1, 1}}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game) + "." + std::to_string(sub));
        ItemEditor* e = open(game, sub);
        ASSERT_NE(e, nullptr) << opening_.join('|').toStdString();
        EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
        EXPECT_EQ(e->objectName(), "ItemEditor");
        EXPECT_EQ(e->windowTitle(), "Item Editor");
        EXPECT_EQ(e->Label1->text(), "Item Editor");
        EXPECT_FALSE(frame_->titleScreen()->isEnabled());
        EXPECT_EQ(readBytes(install_ / "tdata3.bak"), built_.bytes);
        // The opening's progress counts both files and 500 more; the spell names end it.
        const auto itemLength = static_cast<qint32>(built_.bytes.size());
        const auto spellLength = static_cast<qint32>(fs::file_size(gameFile("tdata2.tvl")));
        // After opening, the progress total is both files' lengths plus 500 and the done count is
        // the two lengths.
        EXPECT_EQ(app::variables().ProgressTotal, itemLength + spellLength + 500);
        EXPECT_EQ(app::variables().ProgressDone, itemLength + spellLength);
        EXPECT_EQ(listTexts(e), (QStringList{"Placeholder", "Long Sword", "Odd Ring"}));
        EXPECT_EQ(e->SpellName->count(), 4);
        EXPECT_EQ(e->SpellName->itemText(0), "<none>");
        EXPECT_EQ(e->SpellName->currentText(), "<None>");
        // With no item chosen, Save and the item boxes stay disabled.
        EXPECT_FALSE(e->SaveButton->isEnabled());
        EXPECT_FALSE(e->AScore->isEnabled());
        EXPECT_FALSE(e->AllowedGuild[0]->isEnabled());

        // Rows are counted from 1 here: row 2 is "Long Sword".
        pick(e->ListofItems, 2);
        EXPECT_TRUE(e->SaveButton->isEnabled());
        EXPECT_TRUE(e->RevertButton->isEnabled());
        EXPECT_EQ(e->ItemNameText->text(), "Long Sword");
        EXPECT_EQ(e->AScore->text(), "10");
        EXPECT_EQ(e->AttackModText->text(), "1.5");
        EXPECT_EQ(e->SpellName->currentText(), "Frost");
        EXPECT_EQ(e->SpellQuantityText->text(), "5");
        EXPECT_TRUE(e->AllowedGuild[1]->isChecked());
        EXPECT_EQ(e->SpecialText[0]->text(), "1");
        EXPECT_EQ(e->Requirements[0]->text(), "12");
        EXPECT_EQ(e->Modifications[3]->text(), "2");

        typeAndLeave(e->AScore, QStringLiteral("-5"));                // General
        QTest::mouseClick(e->AllowedGuild[2], Qt::LeftButton);         // Guild Data
        typeAndLeave(e->SpecialText[1], QStringLiteral("1"));        // Special
        typeAndLeave(e->Modifications[3], QStringLiteral("-7"));     // Stats
        typeAndLeave(e->Requirements[5], QStringLiteral("33"));
        // Clicking a guild box stores into the record at once, before any save.
        EXPECT_EQ(record(2).AllowedGuilds[2], 1);

        EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
        // The save's progress counts the item file, and ends at 100%.
        EXPECT_EQ(app::variables().ProgressTotal, itemLength);
        EXPECT_EQ(app::variables().ProgressDone, itemLength);
        const ItemOffsets o(game);
        Bytes expected = built_.bytes;
        put16(expected, at(2, o.attack), -5);
        // 0b110 is the file's guild 2 bit plus the newly clicked guild 3 bit; in game 1 0b11 is
        // special 1 from the file plus the typed special 2.
        put16(expected, at(2, o.guilds), 0b110);
        if (game == 1) {
            put16(expected, at(2, o.flagsI), 0b11);
        } else {
            // 0.0 becomes 1.0: 00 00 80 3F.
            expected[at(2, o.specialsII + 4) + 1] = 0x80;
            expected[at(2, o.specialsII + 4) + 2] = 0x3F;
        }
        // modifiers + 6 is the fourth modifier (Modifications[3]) and required + 10 the sixth
        // requirement (Requirements[5]).
        put16(expected, at(2, o.modifiers + 6), -7);
        put16(expected, at(2, o.required + 10), 33);
        const Bytes after = readBytes(gameFile("tdata3.tvl"));
        EXPECT_EQ(after.size(), built_.bytes.size());
        EXPECT_EQ(differingPositions(expected, after), std::vector<std::size_t>{});
        EXPECT_EQ(readBytes(install_ / "tdata3.bak"), built_.bytes) << "a save leaves the backup alone";

        click(e->CloseButton);
        EXPECT_EQ(window<ItemEditor>(), nullptr);
        EXPECT_TRUE(frame_->titleScreen()->isEnabled());
        // Closing destroys the editor, enables the title screen again and empties the shared item
        // table.
        EXPECT_EQ(app::variables().tables.ItemTable.ItemCount(), 0u);
        frame_.reset();
    }
}

// Every box clamps and stores by its own bounds and characters.
TEST_F(ItemEditorTest, BoxesClampAndStoreByTheirTable) {
    struct Case {
        int game;
        const char* box;
        const char* typed;
        const char* shown;
        bool enter;
    };
    // Worked cases: "1x2" loses its letter, "12"; "-5" loses its refused minus; game 1 specials
    // show at most 1; a stored cost is typed as "999999999" and stays.
    const Case cases[] = {
        {2, "AScore", "1200", "999", false},     {2, "AScore", "-10000", "-100", true},
        {2, "DScore", "2.5", "2.5", false},      {2, "HandsText", "3", "2", false},
        {2, "SwingsText", "1x2", "12", false}, {2, "CostText", "999999999", "999999999", true},
        {2, "AttackModText", "-5", "5", false},  {2, "AttackModText", "12", "9.9", false},
        {2, "Requirements(2)", "120", "12", false}, {2, "Modifications(6)", "-99", "-99", false},
        {2, "SpecialText(3)", "2.5", "2.5", true}, {2, "SpecialText(7)", "7", "5", true},
        {1, "SpecialText(3)", "3", "1", true},   {1, "SpecialText(1)", "0", "0", false},
    };
    int openedGame = 0;
    ItemEditor* e = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " typed " + c.typed + " in Tavrel " + std::to_string(c.game));
        // The editor is reopened only when the game changes, so the game 2 cases share one editor
        // showing item 3, then the game 1 cases another.
        if (openedGame != c.game) {
            frame_.reset();
            e = open(c.game);
            ASSERT_NE(e, nullptr);
            pick(e->ListofItems, 3);
            openedGame = c.game;
        }
        QLineEdit* b = box(e, c.box);
        ASSERT_NE(b, nullptr);
        if (c.enter) {
            typeAndEnter(b, QString::fromLatin1(c.typed));
            // Enter commits the box but leaves the focus in it.
            EXPECT_TRUE(b->hasFocus());
        } else {
            typeAndLeave(b, QString::fromLatin1(c.typed));
        }
        EXPECT_EQ(b->text(), c.shown);
    }
    // Stored in the record of item 3: a typed fraction is rounded in an int16
    // box, and the special keeps its fraction.
    e = nullptr;
    // A fresh game 2 editor so the stored values come only from the three edits below.
    frame_.reset();
    e = open(2);
    pick(e->ListofItems, 3);
    typeAndLeave(e->DScore, QStringLiteral("2.5"));
    typeAndLeave(e->SpecialText[2], QStringLiteral("2.5"));
    typeAndLeave(e->AttackModText, QStringLiteral("12"));
    // The defence box showed "2.5" but the int16 record holds 2; the four-byte special keeps 2.5.
    EXPECT_EQ(record(3).DefenceScore, 2);
    EXPECT_FLOAT_EQ(record(3).Specials[2], 2.5f);
    EXPECT_FLOAT_EQ(record(3).AttackModifier, 9.9f);
}

// The modifier box refuses a typed "-", but a pasted -12 is read and clamped.
TEST_F(ItemEditorTest, APastedNegativeAttackModifierIsClamped) {
    ItemEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofItems, 3);
    EXPECT_EQ(e->AttackModText->text(), "-2.5");
    QApplication::clipboard()->setText(QStringLiteral("-12"));
    // The box is emptied with the focus in it, so the paste is the whole text.
    typeOnly(e->AttackModText, QString());
    QTest::keyClick(e->AttackModText, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->AttackModText->text(), "-12");
    e->AttackModText->clearFocus();
    EXPECT_EQ(e->AttackModText->text(), "-9.9");
    EXPECT_FLOAT_EQ(record(3).AttackModifier, -9.9f);
}

// A stored cost past what can be typed is shown whole; leaving the box clamps it.
TEST_F(ItemEditorTest, ACostAboveTheBoundIsShownWholeAndClampedWhenLeft) {
    ItemEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofItems, 3);
    EXPECT_EQ(e->CostText->text(), "1500000000");
    EXPECT_EQ(record(3).Cost, 1500000000);
    e->CostText->setFocus();
    // Only entering and leaving the box, with nothing typed, clamps the shown cost and writes the
    // clamped value to the record.
    e->CostText->clearFocus();
    EXPECT_EQ(e->CostText->text(), "999999999");
    EXPECT_EQ(record(3).Cost, 999999999);
}

// The guild levels follow the ratio as it is stored.
TEST_F(ItemEditorTest, GuildLevelsFollowTheRatio) {
    ItemEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    // Reads the twelve guild level labels in order.
    auto levels = [e] {
        QStringList out;
        for (QLabel* l : e->GuildLevel) out << l->text();
        return out;
    };
    pick(e->ListofItems, 2);  // ratio 10 in the file
    // These levels come from ratio 10; ratio 0 gives "1" in every label.
    const QStringList ten{"31", "43", "43", "55", "51", "51", "47", "51", "47", "55", "51", "59"};
    EXPECT_EQ(levels(), ten);
    // Enter stores the ratio and the labels are worked out again from the stored value.
    typeAndEnter(e->GuildRatio, QStringLiteral("0"));
    EXPECT_EQ(record(2).GuildRatio, 0);
    EXPECT_EQ(levels(), QStringList(12, QStringLiteral("1")));
    typeAndLeave(e->GuildRatio, QStringLiteral("10"));
    EXPECT_EQ(levels(), ten);
    pick(e->ListofItems, 3);  // ratio 0 in the file
    EXPECT_EQ(levels(), QStringList(12, QStringLiteral("1")));
}

// "<none>" clears the spell and its charges; the charges box holds nothing
// without a spell; another spell can be chosen by typing its first letters.
TEST_F(ItemEditorTest, TheSpellListSetsAndClearsTheSpell) {
    ItemEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofItems, 2);
    EXPECT_EQ(e->SpellName->currentIndex(), 2);

    emit e->SpellName->activated(0);  // the user chooses "<none>"
    EXPECT_EQ(record(2).SpellNumber, 0);
    EXPECT_EQ(record(2).SpellExtra, 0);
    EXPECT_EQ(record(2).SpellQuantity, 0);
    EXPECT_EQ(e->SpellQuantityText->text(), "0");
    // Without a spell the charges box holds 0 whatever is typed.
    typeAndEnter(e->SpellQuantityText, QStringLiteral("5"));
    EXPECT_EQ(e->SpellQuantityText->text(), "0");
    EXPECT_EQ(record(2).SpellQuantity, 0);

    // Type-ahead: "he" chooses Heal, spell 3; the charges then take a value.
    e->SpellName->setFocus();
    e->SpellName->lineEdit()->selectAll();
    QTest::keyClicks(e->SpellName->lineEdit(), QStringLiteral("he"));
    EXPECT_EQ(e->SpellName->currentText(), "Heal");
    EXPECT_EQ(record(2).SpellNumber, 3);
    typeAndEnter(e->SpellQuantityText, QStringLiteral("12"));
    EXPECT_EQ(e->SpellQuantityText->text(), "12");
    EXPECT_EQ(record(2).SpellQuantity, 12);

    // A text that names no spell puts back the item's spell when left.
    e->SpellName->setFocus();
    e->SpellName->lineEdit()->selectAll();
    // Emptying the text and leaving puts back the item's own spell, Heal, and its number stays 3.
    QTest::keyClick(e->SpellName->lineEdit(), Qt::Key_Backspace);
    e->SpellName->clearFocus();
    EXPECT_EQ(e->SpellName->currentText(), "Heal");
    EXPECT_EQ(record(2).SpellNumber, 3);
}

// Showing an item changes nothing in it: a spell beyond the list is marked and
// kept, charges without a spell stay as read until the user commits the box.
TEST_F(ItemEditorTest, ShowingAnItemNeverChangesIt) {
    std::vector<ItemSpec> items = threeItems();
    // Spell 40 lies beyond the three names in the spell file.
    items[1].spell = 40;
    ItemEditor* e = open(2, 1, items);
    ASSERT_NE(e, nullptr);
    pick(e->ListofItems, 2);
    EXPECT_EQ(e->SpellName->currentText(), "<unknown spell 40>");
    EXPECT_EQ(e->SpellQuantityText->text(), "5");
    pick(e->ListofItems, 3);
    // Item 3 has spell 0 yet keeps its charges 4 and extra 9 as read.
    EXPECT_EQ(e->SpellName->currentIndex(), 0);
    EXPECT_EQ(e->SpellQuantityText->text(), "4");
    EXPECT_EQ(record(3).SpellExtra, 9);
    // Four entries again: the marker for spell 40 is gone once item 3 is shown.
    EXPECT_EQ(e->SpellName->count(), 4) << "the marked entry goes with its item";
    pick(e->ListofItems, 2);
    EXPECT_EQ(record(2).SpellNumber, 40);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    // Only viewing items, then saving, writes every byte back unchanged.
    EXPECT_EQ(readBytes(gameFile("tdata3.tvl")), built_.bytes);

    // Choosing the marked entry keeps the number; committing the charges of an
    // item without a spell clears them with the extra word.
    emit e->SpellName->activated(e->SpellName->count() - 1);
    EXPECT_EQ(record(2).SpellNumber, 40);
    pick(e->ListofItems, 3);
    // Committing the charges of an item without a spell clears them and the extra word.
    typeAndLeave(e->SpellQuantityText, QStringLiteral("4"));
    EXPECT_EQ(e->SpellQuantityText->text(), "0");
    EXPECT_EQ(record(3).SpellQuantity, 0);
    EXPECT_EQ(record(3).SpellExtra, 0);
}

TEST_F(ItemEditorTest, DescriptionsShowTheirTextOrWhyNot) {
    std::vector<ItemSpec> items = threeItems();
    // Item 1 asks for description 9 while the file holds only two.
    items[0].description = 9;  // beyond the file's two entries
    ItemEditor* e = open(2, 1, items);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "None selected!\n");
    EXPECT_TRUE(e->ItemTabs->isTabVisible(4));
    pick(e->ListofItems, 2);
    // The file's \r\n line break is shown as one line break.
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "Sharp.\nVery sharp.");
    pick(e->ListofItems, 3);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "A plain ring.");
    pick(e->ListofItems, 1);
    EXPECT_TRUE(e->DescriptionLabel->toPlainText().startsWith("This item's description cannot be shown."))
        << e->DescriptionLabel->toPlainText().toStdString();
    std::vector<ItemSpec> none = threeItems();
    none[1].description = -1;
    frame_.reset();
    e = open(2, 1, none);
    pick(e->ListofItems, 2);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "No associated Description!");
    // The file is read afresh for each item shown.
    fs::remove(gameFile("tdata20.tvl"));
    pick(e->ListofItems, 3);
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "Description file (tdata20.tvl) not found!");
}

TEST_F(ItemEditorTest, TavrelIHasOnlySixSpecialsAndNoDescriptions) {
    ItemEditor* e = open(1);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->ItemTabs->isTabVisible(4));
    EXPECT_EQ(e->AllowedGuild[5]->text(), "Seeker:");
    EXPECT_EQ(e->AllowedGuild[7]->text(), "Scavenger:");
    EXPECT_FALSE(e->Instructions->isHidden());
    EXPECT_EQ(e->Instructions->text(), "0 = Off  1 = On");
    pick(e->ListofItems, 2);
    // Only the first six specials are enabled in game 1; the others are disabled and empty.
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(e->SpecialText[i]->isEnabled(), i < 6);
        EXPECT_EQ(e->SpecialLabel[i]->isEnabled(), i < 6);
        if (i >= 6) {
            EXPECT_TRUE(e->SpecialText[i]->text().isEmpty());
        }
    }
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "Tavrel I doesn't support this!");

    frame_.reset();
    e = open(2);
    EXPECT_EQ(e->AllowedGuild[5]->text(), "Explorer:");
    EXPECT_EQ(e->AllowedGuild[7]->text(), "Barbarian:");
    EXPECT_TRUE(e->Instructions->isHidden());
    pick(e->ListofItems, 2);
    for (QLineEdit* b : e->SpecialText) EXPECT_TRUE(b->isEnabled());
}

// Re-load drops the edits, empties and disables everything and takes no new backup.
TEST_F(ItemEditorTest, ReloadDropsTheEditsAndNoAtTheQuestionWritesNothing) {
    ItemEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofItems, 2);
    typeAndLeave(e->SwingsText, QStringLiteral("77"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::No), QStringList{kQuestion});
    EXPECT_EQ(readBytes(gameFile("tdata3.tvl")), built_.bytes);
    // The backup is overwritten so that a backup taken by Re-load would show up.
    writeBytes(install_ / "tdata3.bak", Bytes{1, 2, 3});
    EXPECT_TRUE(click(e->RevertButton).isEmpty());
    EXPECT_EQ(readBytes(install_ / "tdata3.bak"), (Bytes{1, 2, 3}));
    EXPECT_EQ(listTexts(e), (QStringList{"Placeholder", "Long Sword", "Odd Ring"}));
    // After Re-load no item is selected and the boxes are empty and disabled.
    EXPECT_EQ(e->SelectedItem, 0);
    EXPECT_TRUE(e->SwingsText->text().isEmpty());
    EXPECT_FALSE(e->SwingsText->isEnabled());
    EXPECT_FALSE(e->SpellName->isEnabled());
    EXPECT_TRUE(e->GuildLevel[0]->text().isEmpty());
    EXPECT_FALSE(e->AllowedGuild[1]->isChecked());
    EXPECT_EQ(e->DescriptionLabel->toPlainText(), "None selected!\n");
    EXPECT_FALSE(e->SaveButton->isEnabled());
    EXPECT_FALSE(e->RevertButton->isEnabled());
    EXPECT_EQ(e->SpellName->count(), 4);
    // The record holds the file's 2 again, not the 77 typed before Re-load.
    EXPECT_EQ(record(2).Swings, 2);
    pick(e->ListofItems, 2);
    EXPECT_EQ(e->SwingsText->text(), "2");
}

// A save that cannot be made says which file and why, and keeps the edits.
TEST_F(ItemEditorTest, AFailedSaveSaysSoAndKeepsTheEdits) {
    ItemEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofItems, 2);
    typeAndLeave(e->SwingsText, QStringLiteral("77"));
    // Removing the file makes the save fail; the message names it and the edit is kept.
    fs::remove(gameFile("tdata3.tvl"));
    const QStringList boxes = click(e->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], kQuestion);
    EXPECT_TRUE(boxes[1].contains("tdata3.tvl")) << boxes[1].toStdString();
    EXPECT_FALSE(boxes.contains(kSaved));
    writeBytes(gameFile("tdata3.tvl"), built_.bytes);
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    // Item 2's swings word, at offset 70 in game 2, holds 77 after the second save.
    EXPECT_EQ(get16(readBytes(gameFile("tdata3.tvl")), at(2, ItemOffsets(2).swings)), 77);
}

// Damaged item and spell files: one message at the opening naming both, and
// the items read before the damage can be edited.
TEST_F(ItemEditorTest, DamagedFilesAreReportedOnceAndTheGoodItemsStayEditable) {
    BuiltFile f = itemRecordFile(2, 1, threeItems());
    // The item file is cut 100 bytes after item 3's name, inside its fields.
    const Bytes cut(f.bytes.begin(), f.bytes.begin() + static_cast<long>(f.fixedPart[2] + 100));
    writeBytes(gameFile("tdata3.tvl"), cut);
    Bytes spells = spellFile(2, kSpells);
    // Only "Fireball" is whole; the second record at 150 ends after three bytes.
    spells.resize(12 + 138 + 3);  // the second name runs past the end
    writeBytes(gameFile("tdata2.tvl"), spells);
    start(2);
    const QStringList boxes = press(QStringLiteral("ItemEditorButton"));
    // One message box names both damaged files.
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains("tdata3.tvl")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("tdata2.tvl")) << boxes[0].toStdString();
    auto* e = window<ItemEditor>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(listTexts(e), (QStringList{"Placeholder", "Long Sword"}));
    EXPECT_EQ(e->SpellName->count(), 2);
    pick(e->ListofItems, 2);
    EXPECT_EQ(e->SpellName->currentText(), "<unknown spell 2>");
    typeAndLeave(e->HandsText, QStringLiteral("2"));
    EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
    const Bytes after = readBytes(gameFile("tdata3.tvl"));
    // Changing hands from 1 to 2 alters only the low byte of item 2's hands word; nothing else in
    // the cut file changes.
    EXPECT_EQ(differingPositions(cut, after), (std::vector<std::size_t>{f.fixedPart[1] + ItemOffsets(2).hands}));
}

}  // namespace
}  // namespace tavrel::editors::test
