// The character editor, driven from the title screen on small files of both game
// versions: picking and editing on every page, saving only the edited bytes, the
// rename question, un-deleting, the possession slots and their item rule, the
// guilds' experience, the companions, Re-load, and damaged or vanished files.
#include "app/variables.h"
#include "editors/characters/character_editor.h"
#include "fields/qt/numeric_field.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <cstring>
#include <functional>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::differingPositions;
using tavrel::test::FileFixture;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

// Builds a character file byte by byte with known values, plus an item file and a monster file,
// for game 1 or 2. It then opens the editor from the title screen and drives its widgets, checking
// both the in-memory CharacterTable records and the bytes written back. The position helpers at,
// itemSlot, guildSlot and companion give the 1-based file positions that characterFile writes and
// fileValue reads, so each check reads exactly where a value was put. The fixture's open() keeps
// the written bytes in original_, and save() answers Yes to kQuestion and returns every position
// that differs from them. Each test therefore asserts both the values stored and the exact set of
// bytes a save touched.
const QString kQuestion = QStringLiteral("Do you REALLY want to save your changes?");
// Shown after a successful write; FailuresAreReportedAndLoseNothing checks that it is absent when
// the character file has been removed.
const QString kSaved = QStringLiteral("Characters have been saved!");
// Asked when a name is left or entered in a slot whose stored name is all blanks. It is also asked
// when Enter is pressed in the empty box, but not when that box is simply left.
const QString kRename = QStringLiteral("Do NOT rename a deleted character.  Do you wish to continue?");

// File position of a field of character n (1-based) at `offset` in its slot.
constexpr std::size_t at(std::size_t n, std::size_t offset) { return 5801 + 2900 * (n - 1) + offset; }
// Offset inside a character slot of `field` of possession slot i (1-based): 39 records of 18 bytes
// from offset 102. Combined as at(n, itemSlot(i, f)), for example at(1, itemSlot(2, 10)) = 5801 +
// 102 + 18 + 10 = 5931, the charges of slot 2 of character 1.
constexpr std::size_t itemSlot(std::size_t i, std::size_t field) { return 102 + 18 * (i - 1) + field; }
// Twelve guild records of 24 bytes from offset 1678. Field 0 is the level, field 2 is an 8-byte
// scaled experience, and fields 10 and 12 are the two quest values. GuildSlots[k] in the record is
// guildSlot(k + 1), so GuildEx[1] shows guild record 2.
constexpr std::size_t guildSlot(std::size_t g, std::size_t field) { return 1678 + 24 * (g - 1) + field; }
// Four companion records of 33 bytes from offset 2062. The tests use field 15 as the monster index
// (-1 for none), 17 as the monster number, 19 as the hits and 29 as the companion value;
// companion(1, 31) is the bound used when checking changed bytes.
constexpr std::size_t companion(std::size_t k, std::size_t field) { return 2062 + 33 * (k - 1) + field; }

// Stores a 64-bit value as two 32-bit halves, low half first, through the fixture's i32. The >> 32
// on a signed value is an arithmetic shift, so a negative value keeps its sign in the high half.
void i64(FileFixture& f, std::size_t pos, std::int64_t v) {
    f.i32(pos, static_cast<std::int32_t>(v & 0xFFFFFFFF));
    f.i32(pos + 4, static_cast<std::int32_t>(v >> 32));
}

// A character file of `names.size()` slots (an empty name: a deleted slot), each
// character with plain values at their positions; `count` at 2901.
Bytes characterFile(const std::vector<std::string>& names, std::int16_t count) {
    // 5800 bytes come before the first slot, so with 1-based positions character 1 starts at 5801.
    // Three names give a file of 14500 bytes.
    FileFixture f(5800 + 2900 * names.size());
    // The stored count occupies positions 2901 and 2902; UndeleteNamesTheBlankSlots allows exactly
    // these two bytes to change outside the names.
    f.i16(2901, count);
    for (std::size_t n = 1; n <= names.size(); ++n) {
        std::string name = names[n - 1];
        // An empty name becomes 30 blanks, which the roster lists as "<deleted or un-named>" and
        // the name box shows as empty.
        name.resize(30, ' ');
        f.text(at(n, 0), name);
        f.i16(at(n, 30), 1);                                  // Elf
        // n % 3 gives character 1 alignment 1 and character 3 alignment 0; PossessionSlotsStep
        // asserts the 1 and reads it as Neutral.
        f.i16(at(n, 32), static_cast<std::int16_t>(n % 3));  // alignment
        f.i16(at(n, 34), 1);                                  // female
        // The age is stored in days: 7300 days show as 20 in AgeText, and one year saves back as
        // 365.0.
        f.f32(at(n, 36), 365.0f * 20);
        f.i16(at(n, 42), 4);                                  // dungeon level
        // The float at offset 48 is the A score that AText edits, so an edit there changes only
        // bytes 48 to 51 of the slot.
        f.f32(at(n, 48), 25.0f);
        f.f32(at(n, 52), 30.0f);
        // Six statistics of 10 to 15 at offsets 56 to 67: StatsText[5] shows 15, and an edit of
        // StatsText[1] touches offset 58 alone when the new value fits in the low byte.
        for (std::size_t i = 0; i < 6; ++i) f.i16(at(n, 56 + 2 * i), static_cast<std::int16_t>(10 + i));
        // Every possession slot starts empty: item index 0 at field 4, item number -1 at 6,
        // alignment at 8, charges at 10 and the equipped flag at 12, all zero.
        for (std::size_t i = 1; i <= 39; ++i) {
            f.i16(at(n, itemSlot(i, 4)), 0);
            f.i16(at(n, itemSlot(i, 6)), -1);
            f.i16(at(n, itemSlot(i, 8)), 0);
            f.i16(at(n, itemSlot(i, 10)), 0);
            f.i16(at(n, itemSlot(i, 12)), 0);
        }
        // Picture 5; only game 2 shows it in PicNum, and PicturesAreCorrected overwrites it with 0
        // and 31 for two characters.
        f.i16(at(n, 1644), 5);
        // Money-like values are scaled by 10000: the raw 7,000,000 is shown as 700, and the gold's
        // 990,000 as 99.
        i64(f, at(n, 1646), 700 * 10000);  // experience
        i64(f, at(n, 1654), 99 * 10000);   // gold
        // Offsets 1662 and 1664 feed HitsText[0] (50) and HitsText[1] (60); the clamping edit
        // later writes 999 into both.
        f.i16(at(n, 1662), 50);
        f.i16(at(n, 1664), 60);
        i64(f, at(n, 1666), 0);
        f.i16(at(n, 1676), 1);  // Warrior
        // Guild g gets level g and experience g * 1000 with both quest values zero, so
        // LevelText[11] shows 12 and GuildEx[1] shows 2000.
        for (std::size_t g = 1; g <= 12; ++g) {
            f.i16(at(n, guildSlot(g, 0)), static_cast<std::int16_t>(g));
            i64(f, at(n, guildSlot(g, 2)), static_cast<std::int64_t>(g) * 1000 * 10000);
            f.i16(at(n, guildSlot(g, 10)), 0);
            f.i16(at(n, guildSlot(g, 12)), 0);
        }
        // Index -1 marks every companion as none, so CompHits stays empty until a monster is
        // chosen.
        for (std::size_t k = 1; k <= 4; ++k) f.i16(at(n, companion(k, 15)), -1);
        // Eleven resistances of 20 to 30 from offset 2363, two bytes each, so ResText[10] shows 30
        // and ResText[2] is offset 2367.
        for (std::size_t r = 0; r < 11; ++r) f.i16(at(n, 2363 + 2 * r), static_cast<std::int16_t>(20 + r));
        // The dead flag together with the dungeon level 4 at offset 42 makes the status read "Dead
        // On level 4".
        f.i16(at(n, 2415), 1);  // dead
    }
    return f.bytes;
}

// One item record: its name, its item number and the quantity that the editor uses as the cap for
// a slot's charges.
struct ItemSpec {
    std::string name;
    std::int16_t number, quantity;
};

// An item file whose records are `items` in order (the first stands for "<none>"),
// each with its number and spell quantity, then a name length of 0.
Bytes itemFileWithQuantities(int game, const std::vector<ItemSpec>& items) {
    // Game 1 has a 375-byte header with the first record at 376. Game 2 has a 12-byte header
    // holding the record count at 11, with the first name at 15 after its 2-byte length.
    FileFixture f(game == 1 ? 375 : 12);
    std::size_t pos = game == 1 ? 376 : 15;
    if (game == 2) f.i16(11, static_cast<std::int16_t>(items.size()));
    for (const ItemSpec& it : items) {
        const std::size_t l = it.name.size();
        // In game 2 names vary in length and each is preceded by its length, so every later field
        // moves with l.
        if (game == 2) f.i16(pos - 2, static_cast<std::int16_t>(l));
        f.name(pos, it.name);
        // The number sits right after the name and the quantity at 28 (game 1) or 80 (game 2),
        // both shifted by the name's length.
        f.i16(pos + 2 + l, it.number);
        f.i16(pos + (game == 1 ? 28 : 80) + l, it.quantity);
        // Game 1 records are a fixed 125 bytes; game 2 records are 296 + l, so for example "Staff"
        // takes 301 bytes.
        f.grow(pos, game == 1 ? 125 : 296 + l);
        pos += game == 1 ? 125 : 296 + l;
    }
    // A zero name length after the last record ends the list; game 2 has two such zeros, at the
    // length slot and at the name position.
    if (game == 2) f.i16(pos - 2, 0);
    f.i16(pos, 0);
    return f.bytes;
}

const std::vector<ItemSpec> kItems = {
    {"Placeholder", 0, 7}, {"Wand of Fire", 31, 5}, {"Staff", 40, 5000}, {"Bow", 12, 0}, {"Broad Sword", 13, 0}};

std::vector<MonsterSpec> companions() {
    MonsterSpec none{.name = "Nothing"};
    MonsterSpec wolf{.name = "Wolf"};
    wolf.attack = 15;
    wolf.defence = 16;
    wolf.number = 71;
    wolf.hits = 300;
    MonsterSpec bear{.name = "Bear"};
    bear.attack = 25;
    bear.defence = 26;
    bear.number = 72;
    bear.hits = 900;
    return {none, wolf, bear};
}

class CharacterEditorTest : public EditorTest {
protected:
    // Writes the three game files, stores the Level Edit setting, starts the title screen and
    // presses the editor's button. The patch runs after characterFile and before original_ is
    // taken, so patched bytes count as the starting state and never as changes. The function
    // returns the editor window, or null if none opened.
    CharacterEditor* open(int game, const std::vector<std::string>& names = {"Aldo", "", "Brea"},
                          std::int16_t count = 2, bool levelEdit = false,
                          const std::function<void(FileFixture&)>& patch = {}) {
        FileFixture f;
        f.bytes = characterFile(names, count);
        if (patch) patch(f);
        original_ = f.bytes;
        writeBytes(gameFile("tdata4.tvl"), original_);
        writeBytes(gameFile("tdata3.tvl"), itemFileWithQuantities(game, kItems));
        writeBytes(gameFile("tdata5.tvl"), monsterFile(game, 1, companions()).bytes);
        // The setting is stored as the text "True" or "False" before start(), so it is in place
        // when the editor opens; LevelBoxesAreReadOnly depends on it.
        app::test::storeRaw(QStringLiteral("Level Edit"), levelEdit ? QStringLiteral("True") : QStringLiteral("False"));
        start(game);
        // Keeps the texts of any message boxes shown while opening; a clean opening leaves this
        // list empty.
        opening_ = press(QStringLiteral("CharacterEditorButton"));
        return window<CharacterEditor>();
    }
    // Takes the same 1-based character number as the roster pick and at(), so record(3) is the
    // third slot.
    static CharacterRecord& record(std::size_t n) { return app::variables().tables.CharacterTable.at(n); }
    // The roster texts in row order, including the placeholder text for deleted slots.
    static QStringList roster(const CharacterEditor* e) {
        QStringList out;
        for (int row = 0; row < e->ListofCharacters->count(); ++row) out << e->ListofCharacters->item(row)->text();
        return out;
    }
    static QStringList entries(const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    // The user chooses entry i of a list.
    static void choose(QComboBox* c, int i) {
        // setCurrentIndex alone never emits activated, which Qt sends only on a user's choice;
        // emitting it runs the editor's choice handler as if the user had picked the entry.
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    std::int16_t fileValue(std::size_t pos) const {
        const Bytes b = readBytes(gameFile("tdata4.tvl"));
        // Positions are 1-based, so b[pos - 1] is the low byte and b[pos] the high byte of a
        // little-endian 16-bit value. The cast wraps, so bytes FF FF read as -1.
        return static_cast<std::int16_t>(b[pos - 1] | (b[pos] << 8));
    }
    // The positions use the same 1-based numbering as at(), so they compare directly with the
    // expected lists built in the tests.
    std::vector<std::size_t> changedSinceOpening() const {
        return differingPositions(original_, readBytes(gameFile("tdata4.tvl")));
    }
    static std::vector<std::size_t> span(std::size_t pos, std::size_t n) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back(pos + i);
        return out;
    }
    // Saves with Yes and returns the positions whose bytes changed since the opening.
    std::vector<std::size_t> save(CharacterEditor* e) {
        EXPECT_EQ(click(e->SaveButton, QMessageBox::Yes), (QStringList{kQuestion, kSaved}));
        return changedSinceOpening();
    }

    // The character file exactly as written at opening; FailuresAreReported writes it back to
    // restore a removed file.
    Bytes original_;
    QStringList opening_;
};

// The road of an edit on every page to the file, in both versions: only the
// edited fields' bytes change.
TEST_F(CharacterEditorTest, EditsOnEveryPageReachOnlyTheirBytes) {
    // Game 2 runs first, then game 1; each pass opens its own editor and ends with frame_.reset().
    for (int game : {2, 1}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game));
        CharacterEditor* e = open(game);
        ASSERT_NE(e, nullptr);
        // A clean opening shows no message box, and the join prints any that were shown.
        EXPECT_TRUE(opening_.isEmpty()) << opening_.join('|').toStdString();
        EXPECT_EQ(e->objectName(), "CharacterEditor");
        EXPECT_EQ(e->windowTitle(), "Character Editor");
        // The blank second slot is listed by placeholder text, not by its 30 blanks.
        EXPECT_EQ(roster(e), (QStringList{"Aldo", "<deleted or un-named>", "Brea"}));
        QStringList tabs;
        for (int i = 0; i < e->CharacterTabs->count(); ++i) tabs << e->CharacterTabs->tabText(i);
        // The tab texts are compared verbatim, "Posessions" included.
        EXPECT_EQ(tabs, (QStringList{"General", "Guild Lvls", "Posessions", "Resistances", "Companions", "Statistics",
                                     "Experience", "Differences", "Bytes", "Table"}));
        EXPECT_EQ(entries(e->NameofItem), (QStringList{"<none>", "Wand of Fire", "Staff", "Bow", "Broad Sword"}));
        EXPECT_EQ(entries(e->CompRace[2]), (QStringList{"<none>", "Wolf", "Bear"}));
        EXPECT_EQ(e->CompRace[0]->currentText(), "<None>");
        // Before any pick these editing controls and Save stay disabled, while Undelete works on
        // the whole roster and is enabled.
        for (QWidget* w : std::initializer_list<QWidget*>{e->NameText, e->AText, e->RaceText, e->GoldText, e->CompRace[0],
                                                          e->ItemPlus, e->ItemMinus, e->SetAll, e->SaveButton,
                                                          e->RevertButton})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(e->Undelete->isEnabled());
        // Race and guild lists differ between versions, so entry 6 and entry 7 are checked per
        // game.
        EXPECT_EQ(e->RaceText->itemText(6), game == 1 ? "Morloch" : "Yeti");
        EXPECT_EQ(e->CurGuild->itemText(7), game == 1 ? "Scavenger" : "Barbarian");

        // pick takes the 1-based character number: 3 selects Brea, which is row index 2.
        pick(e->ListofCharacters, 3);
        EXPECT_EQ(e->SelectedCharacter, 3);
        EXPECT_EQ(e->NameText->text(), "Brea");
        EXPECT_EQ(e->RaceText->currentText(), "Elf");
        EXPECT_EQ(e->SexText->currentText(), "Female");
        // 7300 days at 365 a year shows as 20.
        EXPECT_EQ(e->AgeText->text(), "20");
        EXPECT_EQ(e->HitsText[0]->text(), "50");
        EXPECT_EQ(e->HitsText[1]->text(), "60");
        // The status is composed from the dead flag and the dungeon level read from the file.
        EXPECT_EQ(e->StatusText->text(), "Dead On level 4");
        EXPECT_EQ(e->StatsText[5]->text(), "15");
        EXPECT_EQ(e->ResText[10]->text(), "30");
        EXPECT_EQ(e->LevelText[11]->text(), "12");
        EXPECT_EQ(e->QuestLabel[0]->text(), "No");
        EXPECT_EQ(e->GoldText->text(), "99");
        EXPECT_EQ(e->ExperienceText->text(), "700");
        EXPECT_EQ(e->CurGuild->currentText(), "Warrior");
        EXPECT_EQ(e->GuildEx[1]->text(), "2000");
        EXPECT_TRUE(e->CompHits[0]->text().isEmpty());
        EXPECT_TRUE(e->SaveButton->isEnabled());
        EXPECT_TRUE(e->ItemPlus->isEnabled());
        // Slot 1 is the first possession slot, so only ItemPlus can move.
        EXPECT_FALSE(e->ItemMinus->isEnabled());
        // Game 1 shows no picture number at all.
        EXPECT_EQ(e->PicNum->text(), game == 2 ? "5" : "");

        choose(e->RaceText, 8);
        // -40000 lies below the A score's floor and is stored as -30000, which the memcpy check
        // after the save confirms.
        typeAndLeave(e->AText, QStringLiteral("-40000"));
        EXPECT_EQ(e->AText->text(), "-30000");
        // Three characters at most: 1200 typed is 120, in both boxes.
        typeAndLeave(e->HitsText[1], QStringLiteral("1200"));
        // Typing in one hit box also updates the other box and the record.
        EXPECT_EQ(e->HitsText[0]->text(), "120");
        EXPECT_EQ(record(3).HitPoints, 120);
        // Zero typed in the first box leaves 1 in the second box and in MaxHitPoints, so 1 is the
        // floor here.
        typeAndLeave(e->HitsText[0], QStringLiteral("0"));
        EXPECT_EQ(e->HitsText[1]->text(), "1");
        EXPECT_EQ(record(3).MaxHitPoints, 1);
        // A longer text put into the box is clamped into both.
        e->HitsText[1]->setFocus();
        e->HitsText[1]->setText(QStringLiteral("1200"));
        e->HitsText[1]->clearFocus();
        EXPECT_EQ(e->HitsText[0]->text(), "999");
        EXPECT_EQ(e->HitsText[1]->text(), "999");
        typeAndLeave(e->StatsText[1], QStringLiteral("55"));
        // Resistances are capped at 100, so 101 is saved as 100 at offset 2367.
        typeAndLeave(e->ResText[2], QStringLiteral("101"));
        EXPECT_EQ(e->ResText[2]->text(), "100");
        typeAndLeave(e->GoldText, QStringLiteral("12345"));
        typeAndLeave(e->NameText, QStringLiteral("Brea the Bold"));
        EXPECT_EQ(e->NameText->text(), "Brea the Bold");
        EXPECT_EQ(roster(e)[2], "Brea") << "the roster shows new names after Re-load";

        std::vector<std::size_t> expected;
        // Only name bytes that differ are expected. Index 4 is a blank in both "Brea" and "Brea
        // the Bold", so the first expected name position is at(3, 5).
        const std::string before = "Brea" + std::string(26, ' '), renamed = "Brea the Bold" + std::string(17, ' ');
        for (std::size_t i = 0; i < 30; ++i)
            if (before[i] != renamed[i]) expected.push_back(at(3, i));
        // The race is changed from 1 to 8, so only its low byte differs.
        expected.push_back(at(3, 30));                                  // race 1 -> 8
        for (std::size_t p : span(at(3, 48), 4)) expected.push_back(p); // A score
        expected.push_back(at(3, 58));                                  // stat 2
        for (std::size_t p : span(at(3, 1654), 3)) expected.push_back(p);  // gold
        // Both hit values go from 50 and 60 to 999, so both bytes of each change.
        for (std::size_t p : {at(3, 1662), at(3, 1663), at(3, 1664), at(3, 1665)}) expected.push_back(p);
        expected.push_back(at(3, 2367));  // resistance 3
        // The vectors are compared element by element, so the expected positions must be in
        // ascending order like the changed ones.
        std::sort(expected.begin(), expected.end());
        std::vector<std::size_t> changed = save(e);
        // The gold's bytes that change depend on the value; check them by value below.
        std::erase_if(changed, [](std::size_t p) { return p >= at(3, 1654) && p < at(3, 1662); });
        std::erase_if(expected, [](std::size_t p) { return p >= at(3, 1654) && p < at(3, 1662); });
        std::erase_if(changed, [](std::size_t p) { return p >= at(3, 48) && p < at(3, 52); });
        std::erase_if(expected, [](std::size_t p) { return p >= at(3, 48) && p < at(3, 52); });
        EXPECT_EQ(changed, expected);
        const Bytes after = readBytes(gameFile("tdata4.tvl"));
        // The - 1 turns the 1-based position into an index into the byte vector.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[at(3, 0) - 1]), 30),
                  "Brea the Bold                 ");
        EXPECT_EQ(fileValue(at(3, 30)), 8);
        EXPECT_EQ(fileValue(at(3, 1662)), 999);
        EXPECT_EQ(fileValue(at(3, 1664)), 999);
        EXPECT_EQ(fileValue(at(3, 58)), 55);
        EXPECT_EQ(fileValue(at(3, 2367)), 100);
        float a = 0;
        // memcpy reads the stored float in host byte order, which here matches the little-endian
        // layout that the fixture writes.
        std::memcpy(&a, &after[at(3, 48) - 1], 4);
        EXPECT_EQ(a, -30000.0f);
        std::int64_t gold = 0;
        std::memcpy(&gold, &after[at(3, 1654) - 1], 8);
        // 12345 typed is stored scaled by 10000.
        EXPECT_EQ(gold, 12345LL * 10000);

        // Closing the window empties the in-memory character table.
        click(e->CloseButton);
        EXPECT_EQ(window<CharacterEditor>(), nullptr);
        EXPECT_EQ(app::variables().tables.CharacterTable.records.size(), 0u);
        frame_.reset();
    }
}

TEST_F(CharacterEditorTest, UndeleteNamesTheBlankSlotsInFileOrderAndSetsTheCount) {
    // Slots 1, 3 and 4 are blank while the stored count is 2.
    CharacterEditor* e = open(2, {"", "Aldo", "", "", "Brea"}, 2);
    ASSERT_NE(e, nullptr);
    // Undelete works before any pick and already enables Save, while the fields stay disabled.
    click(e->Undelete);
    EXPECT_TRUE(e->SaveButton->isEnabled()) << "before any pick";
    EXPECT_FALSE(e->NameText->isEnabled());
    // The new names are numbered in file order, skipping the slots that already have names.
    EXPECT_EQ(roster(e), (QStringList{"Undeleted Character 1", "Aldo", "Undeleted Character 2",
                                      "Undeleted Character 3", "Brea"}));
    const std::vector<std::size_t> changed = save(e);
    // The count becomes 5, the number of slots, since every slot is now named.
    EXPECT_EQ(fileValue(2901), 5);
    const Bytes after = readBytes(gameFile("tdata4.tvl"));
    for (auto [n, name] : {std::pair{1, "Undeleted Character 1"}, std::pair{3, "Undeleted Character 2"},
                           std::pair{4, "Undeleted Character 3"}}) {
        std::string expected = name;
        expected.resize(30, ' ');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[at(n, 0) - 1]), 30), expected);
    }
    // Every changed byte must lie in one of the three renamed names or in the count's two bytes.
    for (std::size_t p : changed) {
        const bool inName = (p >= at(1, 0) && p < at(1, 30)) || (p >= at(3, 0) && p < at(3, 30)) ||
                            (p >= at(4, 0) && p < at(4, 30));
        EXPECT_TRUE(inName || p == 2901 || p == 2902) << p;
    }
}

// The character shown when the slots are un-deleted shows its new name, so
// leaving its name box cannot make it a deleted slot again.
TEST_F(CharacterEditorTest, UndeleteShowsTheNewNameOfTheCharacterShown) {
    CharacterEditor* e = open(1);
    ASSERT_NE(e, nullptr);
    // Character 2 is the blank slot, at row index 1.
    pick(e->ListofCharacters, 2);
    click(e->Undelete);
    EXPECT_EQ(e->NameText->text(), "Undeleted Character 1");
    EXPECT_EQ(e->ListofCharacters->currentRow(), 1);
    // Leaving the box with the text it already shows raises no rename question, because the slot
    // now has a name.
    const QStringList asked =
        app::test::answerMessageBoxes([&] { typeAndLeave(e->NameText, e->NameText->text()); }, QMessageBox::No);
    EXPECT_TRUE(asked.isEmpty());
    // The 21-character name is padded with 9 blanks to fill the 30-byte field.
    EXPECT_EQ(record(2).Name, "Undeleted Character 1" + std::string(9, ' '));
}

// Loading counts the three files' lengths and 860; saving counts the slots.
TEST_F(CharacterEditorTest, ProgressCountsTheFilesAndTheSlots) {
    CharacterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    const auto length = [this](const char* name) { return static_cast<qint32>(fs::file_size(gameFile(name))); };
    // The load total is the three files' byte lengths plus 860, and the done count matches it once
    // loading finishes.
    const qint32 total = length("tdata4.tvl") + length("tdata3.tvl") + length("tdata5.tvl") + 860;
    EXPECT_EQ(app::variables().ProgressTotal, total);
    EXPECT_EQ(app::variables().ProgressDone, total);
    pick(e->ListofCharacters, 1);
    save(e);
    // After the save both counts are 3, the number of character slots.
    EXPECT_EQ(app::variables().ProgressTotal, 3);
    EXPECT_EQ(app::variables().ProgressDone, 3);
}

TEST_F(CharacterEditorTest, RenamingADeletedSlotAsksFirst) {
    CharacterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofCharacters, 2);
    // The slot's 30 blanks show as an empty box.
    EXPECT_EQ(e->NameText->text(), "");

    // Leaving with a name: No keeps the slot deleted.
    QStringList asked = app::test::answerMessageBoxes([&] { typeAndLeave(e->NameText, QStringLiteral("Zed")); },
                                                      QMessageBox::No);
    EXPECT_EQ(asked, QStringList{kRename});
    // Answering No leaves the stored name at 30 blanks, so the roster still shows the slot as
    // deleted.
    EXPECT_EQ(record(2).Name, std::string(30, ' '));
    EXPECT_EQ(roster(e)[1], "<deleted or un-named>");
    // Leaving the empty box asks nothing.
    asked = app::test::answerMessageBoxes([&] { typeAndLeave(e->NameText, QString()); }, QMessageBox::No);
    EXPECT_TRUE(asked.isEmpty());
    // Enter in the empty box asks; Yes stores 30 blanks, so the slot stays deleted.
    asked = app::test::answerMessageBoxes([&] { typeAndEnter(e->NameText, QString()); }, QMessageBox::Yes);
    EXPECT_EQ(asked, QStringList{kRename});
    EXPECT_EQ(record(2).Name, std::string(30, ' '));
    // Yes to a name stores it, cut to 30 characters.
    asked = app::test::answerMessageBoxes(
        [&] { typeAndEnter(e->NameText, QStringLiteral("Zed the Returned of the Northern Wastes")); }, QMessageBox::Yes);
    EXPECT_EQ(asked, QStringList{kRename});
    // The typed 39 characters are cut to the field's 30.
    EXPECT_EQ(record(2).Name, "Zed the Returned of the Northe");
    // A named slot is renamed without a question.
    asked = app::test::answerMessageBoxes([&] { typeAndLeave(e->NameText, QStringLiteral("Zed")); }, QMessageBox::No);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(record(2).Name, "Zed" + std::string(27, ' '));
    // A click in the roster takes the name typed to the character it was typed for.
    typeOnly(e->NameText, QStringLiteral("Quin"));
    pick(e->ListofCharacters, 1);
    EXPECT_EQ(record(2).Name, "Quin" + std::string(26, ' '));
    EXPECT_EQ(e->NameText->text(), "Aldo");
    // Save by its access key, the focus still in the name box, saves the name typed.
    typeOnly(e->NameText, QStringLiteral("Aldous"));
    const QStringList saved = app::test::answerMessageBoxes(
        [&] {
            // Alt+S is sent while the focus is still in the name box, so the typed name must be
            // committed before the save writes the file.
            QTest::keyClick(e->NameText, Qt::Key_S, Qt::AltModifier);
            // The access key clicks the button a moment later.
            // Waits at most 3 s; the check below tells whether the save came.
            (void)QTest::qWaitFor([&] { return readBytes(gameFile("tdata4.tvl"))[at(1, 4) - 1] == 'u'; }, 3000);
        },
        QMessageBox::Yes);
    EXPECT_EQ(saved, (QStringList{kQuestion, kSaved}));
    EXPECT_EQ(readBytes(gameFile("tdata4.tvl"))[at(1, 4) - 1], 'u');
}

TEST_F(CharacterEditorTest, TheNameBoxRefusesWhatTheFileCannotHold) {
    CharacterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofCharacters, 1);
    typeOnly(e->NameText, QStringLiteral("Al"));
    // Typed one by one, as a keyboard of another script would give them.
    for (const QChar ch : QStringLiteral("\u4e2d\u00e9\u0100o")) {
        // Each key carries only text with Qt::Key_unknown, so the box's own input filtering
        // decides whether the character is accepted.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e->NameText, &press);
    }
    // The CJK character and U+0100 are refused, while é and o are kept.
    EXPECT_EQ(e->NameText->text(), QStringLiteral("Al\u00e9o"));
    e->NameText->clearFocus();
    QApplication::processEvents();
    // The é is stored as the single byte 0xE9, one byte per character, followed by the blank
    // padding.
    EXPECT_EQ(record(1).Name.substr(0, 5), "Al\xe9o ");
}

TEST_F(CharacterEditorTest, AgeHasItsEnterAndLeaveBounds) {
    CharacterEditor* e = open(1);
    ASSERT_NE(e, nullptr);
    pick(e->ListofCharacters, 1);
    // Enter stores 3000 as typed; the bound of 1000 is applied only when the box is left.
    typeAndEnter(e->AgeText, QStringLiteral("3000"));
    EXPECT_EQ(record(1).AgeYears, 3000.0f);
    e->AgeText->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(e->AgeText->text(), "1000");
    EXPECT_EQ(record(1).AgeYears, 1000.0f);
    // At the other end, 0 is stored on Enter and raised to 1 on leaving.
    typeAndEnter(e->AgeText, QStringLiteral("0"));
    EXPECT_EQ(record(1).AgeYears, 0.0f);
    e->AgeText->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(e->AgeText->text(), "1");
    EXPECT_EQ(record(1).AgeYears, 1.0f);
    save(e);
    float days = 0;
    const Bytes after = readBytes(gameFile("tdata4.tvl"));
    std::memcpy(&days, &after[at(1, 36) - 1], 4);
    // One year is saved as 365 days.
    EXPECT_EQ(days, 365.0f);
}

TEST_F(CharacterEditorTest, PicturesAreCorrectedAndEditedInTavrelIIOnly) {
    for (int game : {2, 1}) {
        SCOPED_TRACE("Tavrel " + std::to_string(game));
        // Pictures 0 and 31 are given to characters 1 and 2; character 3 keeps 5.
        CharacterEditor* e = open(game, {"Aldo", "Brea", "Cato"}, 3, false, [](FileFixture& f) {
            f.i16(at(1, 1644), 0);
            f.i16(at(2, 1644), 31);
        });
        ASSERT_NE(e, nullptr);
        pick(e->ListofCharacters, 1);
        pick(e->ListofCharacters, 2);
        // In game 2 the picture 31 is shown as 1 after the pick.
        EXPECT_EQ(e->PicNum->text(), game == 2 ? "1" : "");
        pick(e->ListofCharacters, 3);
        e->PictureNumber->setValue(9);
        // Game 1 ignores the picture control, so the record stays at 5.
        EXPECT_EQ(record(3).Picture, game == 2 ? 9 : 5);
        const std::vector<std::size_t> changed = save(e);
        if (game == 2) {
            // In game 2 the two corrected pictures and the edited one are the only changes, each
            // in its low byte: 0 and 31 become 1, and 5 becomes 9.
            EXPECT_EQ(changed, (std::vector<std::size_t>{at(1, 1644), at(2, 1644), at(3, 1644)}));
            EXPECT_EQ(fileValue(at(1, 1644)), 1);
            EXPECT_EQ(fileValue(at(2, 1644)), 1);
            EXPECT_EQ(fileValue(at(3, 1644)), 9);
        } else {
            // In game 1 nothing is written, and the picture control is disabled.
            EXPECT_TRUE(changed.empty());
            EXPECT_FALSE(e->PictureNumber->isEnabled());
        }
        frame_.reset();
    }
}

TEST_F(CharacterEditorTest, LevelBoxesAreReadOnlyUnlessLevelEditIsOn) {
    for (bool levelEdit : {false, true}) {
        CharacterEditor* e = open(2, {"Aldo"}, 1, levelEdit);
        ASSERT_NE(e, nullptr);
        pick(e->ListofCharacters, 1);
        // LevelText[3] is guild 4, whose level in the file is 4.
        EXPECT_EQ(e->LevelText[3]->isReadOnly(), !levelEdit);
        typeAndEnter(e->LevelText[3], QStringLiteral("999"));
        // With Level Edit on, 999 is capped at 998; with it off, the text and the record stay at
        // 4.
        EXPECT_EQ(e->LevelText[3]->text(), levelEdit ? "998" : "4");
        EXPECT_EQ(record(1).GuildSlots[3].Level, levelEdit ? 998 : 4);
        frame_.reset();
    }
}

TEST_F(CharacterEditorTest, WholeCharacterActions) {
    CharacterEditor* e = open(2, {"Aldo", "", "Brea"}, 2, false, [](FileFixture& f) {
        f.i16(at(1, guildSlot(3, 10)), 1);
        f.i16(at(1, guildSlot(3, 12)), 2);
        // Guild 3 has both quest values set and so shows Yes; guild 5 has only the first one.
        f.i16(at(1, guildSlot(5, 10)), 1);  // one quest value only: no quest
    });
    ASSERT_NE(e, nullptr);
    pick(e->ListofCharacters, 1);
    EXPECT_EQ(e->QuestLabel[2]->text(), "Yes");
    EXPECT_EQ(e->QuestLabel[4]->text(), "No");
    // QuestButton sets every guild's quest label to No, and the save zeroes the quest values of
    // guilds 3 and 5.
    click(e->QuestButton);
    for (QLabel* l : e->QuestLabel) EXPECT_EQ(l->text(), "No");

    EXPECT_EQ(e->StatusText->text(), "Dead On level 4");
    // Resurrect clears the dead flag and keeps the level; Return then sets the dungeon level to 0,
    // shown as "In the City".
    click(e->ResurrectButton);
    EXPECT_EQ(e->StatusText->text(), "Alive On level 4");
    click(e->ReturnButton);
    EXPECT_EQ(e->StatusText->text(), "Alive In the City");

    typeOnly(e->ResText[4], QStringLiteral("7"));
    // SetAll sets all eleven resistances to 100, including the box with the typed 7.
    click(e->SetAll);
    for (QLineEdit* box : e->ResText) EXPECT_EQ(box->text(), "100");
    for (std::int16_t r : record(1).Resistances) EXPECT_EQ(r, 100);

    const std::vector<std::size_t> changed = save(e);
    EXPECT_EQ(fileValue(at(1, 2415)), 0);
    EXPECT_EQ(fileValue(at(1, 42)), 0);
    EXPECT_EQ(fileValue(at(1, guildSlot(3, 10))), 0);
    EXPECT_EQ(fileValue(at(1, guildSlot(3, 12))), 0);
    EXPECT_EQ(fileValue(at(1, guildSlot(5, 10))), 0);
    for (std::size_t r = 0; r < 11; ++r) EXPECT_EQ(fileValue(at(1, 2363 + 2 * r)), 100);
    // Every change lies inside character 1's slot, from at(1, 0) up to the start of slot 2.
    for (std::size_t p : changed) EXPECT_TRUE(p >= at(1, 0) && p < at(2, 0)) << p;
}

TEST_F(CharacterEditorTest, PossessionSlotsStepAndFollowTheItemRule) {
    // Character 1 (alignment Neutral): slot 1 Wand with 12 charges, slot 2
    // equipped Staff, slot 3 an item the list does not have.
    CharacterEditor* e = open(2, {"Aldo", "", "Brea"}, 2, false, [](FileFixture& f) {
        // Slot 1: item index 1, number 31, charges 12. Slot 2: Staff and equipped. Slot 3: index
        // 77 and number 777, which the item list does not have.
        f.i16(at(1, itemSlot(1, 4)), 1);
        f.i16(at(1, itemSlot(1, 6)), 31);
        f.i16(at(1, itemSlot(1, 10)), 12);
        f.i16(at(1, itemSlot(2, 4)), 2);
        f.i16(at(1, itemSlot(2, 6)), 40);
        f.i16(at(1, itemSlot(2, 12)), 1);
        f.i16(at(1, itemSlot(3, 4)), 77);
        f.i16(at(1, itemSlot(3, 6)), 777);
    });
    ASSERT_NE(e, nullptr);
    pick(e->ListofCharacters, 1);
    // Re-load drops the pick and reloads the lists, so the character is picked again afterwards.
    e->RevertButton->click();
    EXPECT_EQ(entries(e->NameofItem).size(), 5) << "Re-load does not add the names twice";
    EXPECT_EQ(entries(e->CompRace[0]).size(), 3);
    pick(e->ListofCharacters, 1);
    ASSERT_EQ(record(1).Alignment, 1);
    // Tab index 2 is the possessions page.
    e->CharacterTabs->setCurrentIndex(2);

    // Slot 1: picking Staff (quantity 5000) keeps 12 charges; Wand (5) cuts them.
    EXPECT_EQ(e->NameofItem->currentText(), "Wand of Fire");
    EXPECT_EQ(e->ChargesText->text(), "12");
    // Staff, index 2: the 12 charges fit its quantity of 5000 and are kept; the number becomes 40
    // and the slot's alignment 2, shown as Neutral.
    choose(e->NameofItem, 2);
    EXPECT_EQ(record(1).ItemSlots[0].Charges, 12);
    EXPECT_EQ(record(1).ItemSlots[0].ItemNumber, 40);
    EXPECT_EQ(record(1).ItemSlots[0].Alignment, 2);
    EXPECT_EQ(e->ItemAlignment->currentText(), "Neutral");
    // The Wand's quantity of 5 cuts the 12 charges to 5.
    choose(e->NameofItem, 1);
    EXPECT_EQ(record(1).ItemSlots[0].Charges, 5);
    EXPECT_EQ(record(1).ItemSlots[0].ItemIndex, 1);
    // Charges against the item's quantity: leaving tests the item first, Enter last.
    typeAndLeave(e->ChargesText, QStringLiteral("50"));
    // 50 typed against the Wand's quantity of 5 is cut to 5.
    EXPECT_EQ(e->ChargesText->text(), "5");
    choose(e->NameofItem, 2);  // Staff: 5000
    // For the Staff, 2000 ends at 1000 both on leaving and on Enter, below the item's 5000.
    typeAndLeave(e->ChargesText, QStringLiteral("2000"));
    EXPECT_EQ(e->ChargesText->text(), "1000");
    typeAndEnter(e->ChargesText, QStringLiteral("2000"));
    EXPECT_EQ(e->ChargesText->text(), "1000");
    choose(e->NameofItem, 0);  // "<none>" stands for the placeholder, quantity 7
    EXPECT_EQ(record(1).ItemSlots[0].ItemIndex, 0);
    EXPECT_EQ(record(1).ItemSlots[0].ItemNumber, -1);
    EXPECT_EQ(record(1).ItemSlots[0].Charges, 0);
    typeAndEnter(e->ChargesText, QStringLiteral("9"));
    // Enter caps at the placeholder record's quantity of 7.
    EXPECT_EQ(e->ChargesText->text(), "7");
    // Turning the wheel over the list gives the item shown all its charges.
    QWheelEvent wheel(QPointF(5, 5), e->NameofItem->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e->NameofItem, &wheel);
    EXPECT_EQ(e->NameofItem->currentText(), "Wand of Fire");
    EXPECT_EQ(record(1).ItemSlots[0].Charges, 5);
    // Typing picks by the first letters: b gives Bow, r then Broad Sword.
    e->NameofItem->setFocus();
    e->NameofItem->lineEdit()->selectAll();
    // With the text selected, b selects Bow, number 12. Then "br" matches Broad Sword, leaving the
    // rest of the name selected.
    QTest::keyClick(e->NameofItem->lineEdit(), Qt::Key_B);
    EXPECT_EQ(e->NameofItem->currentText(), "Bow");
    EXPECT_EQ(record(1).ItemSlots[0].ItemNumber, 12);
    QTest::keyClick(e->NameofItem->lineEdit(), Qt::Key_R);
    EXPECT_EQ(e->NameofItem->currentText(), "Broad Sword");
    EXPECT_EQ(e->NameofItem->lineEdit()->selectedText(), "oad Sword");
    EXPECT_EQ(record(1).ItemSlots[0].ItemIndex, 4);
    // Broad Sword has a quantity of 0, so its charges drop to 0.
    EXPECT_EQ(record(1).ItemSlots[0].Charges, 0);

    // Slot 2 is equipped: its item and alignment stay, its charges can change.
    click(e->ItemPlus);
    EXPECT_EQ(e->NumberLabel->text(), "2");
    EXPECT_TRUE(e->ItemMinus->isEnabled());
    EXPECT_EQ(e->ItemEquipped->text(), "Yes");
    EXPECT_FALSE(e->NameofItem->isEnabled());
    EXPECT_FALSE(e->ItemAlignment->isEnabled());
    EXPECT_TRUE(e->ChargesText->isEnabled());
    typeAndLeave(e->ChargesText, QStringLiteral("3"));
    EXPECT_EQ(record(1).ItemSlots[1].Charges, 3);

    // Slot 3 holds an item the list does not know: it is marked and kept.
    click(e->ItemPlus);
    EXPECT_TRUE(e->NameofItem->isEnabled());
    // The unknown item is shown by a marked entry, and its index of 77 stays in the record.
    EXPECT_TRUE(e->NameofItem->currentText().contains("unknown")) << e->NameofItem->currentText().toStdString();
    EXPECT_EQ(record(1).ItemSlots[2].ItemIndex, 77);
    click(e->ItemMinus);
    // Leaving slot 3 removes the marked entry, so the list is back to its five names.
    EXPECT_EQ(entries(e->NameofItem).size(), 5);

    // From slot 2, 37 clicks reach slot 39, the last, where ItemPlus is disabled; 38 clicks of
    // ItemMinus return to slot 1.
    for (int i = 2; i < 39; ++i) click(e->ItemPlus);
    EXPECT_EQ(e->NumberLabel->text(), "39");
    EXPECT_FALSE(e->ItemPlus->isEnabled());
    for (int i = 39; i > 1; --i) click(e->ItemMinus);
    EXPECT_EQ(e->NumberLabel->text(), "1");
    EXPECT_FALSE(e->ItemMinus->isEnabled());
    click(e->ItemPlus);
    pick(e->ListofCharacters, 3);
    pick(e->ListofCharacters, 1);
    // Picking a character again starts at slot 1, even after moving to slot 2.
    EXPECT_EQ(e->NumberLabel->text(), "1") << "a pick returns to slot 1";

    const std::vector<std::size_t> changed = save(e);
    // Slot 1 ends as Broad Sword: index 4, number 13, alignment 2 and charges 0. Slot 2 saves its
    // charges of 3.
    EXPECT_EQ(fileValue(at(1, itemSlot(1, 4))), 4);
    EXPECT_EQ(fileValue(at(1, itemSlot(1, 6))), 13);
    EXPECT_EQ(fileValue(at(1, itemSlot(1, 8))), 2);
    EXPECT_EQ(fileValue(at(1, itemSlot(1, 10))), 0);
    EXPECT_EQ(fileValue(at(1, itemSlot(2, 10))), 3);
    // Only slot 1's fields 4 to 11 and slot 2's charges may change; slots 3 to 39 are untouched.
    for (std::size_t p : changed)
        EXPECT_TRUE((p >= at(1, itemSlot(1, 4)) && p < at(1, itemSlot(1, 12))) ||
                    (p >= at(1, itemSlot(2, 10)) && p < at(1, itemSlot(2, 12))))
            << p;
}

TEST_F(CharacterEditorTest, ChangingGuildKeepsEachGuildsExperience) {
    CharacterEditor* e = open(1);
    ASSERT_NE(e, nullptr);
    pick(e->ListofCharacters, 1);
    // The current guild is 1 (Warrior), which uses GuildSlots[1], so the typed 750 belongs to
    // guild record 2.
    typeAndLeave(e->ExperienceText, QStringLiteral("750"));
    EXPECT_EQ(e->GuildEx[1]->text(), "2000") << "the guild's box follows at the next change of guild";
    // Changing guild stores 750 into GuildSlots[1]. The experience box then shows GuildSlots[8],
    // record 9: 9 * 1000 = 9000.
    choose(e->CurGuild, 8);  // Mage
    EXPECT_EQ(record(1).GuildSlots[1].GuildExperience.raw, 750 * 10000);
    EXPECT_EQ(record(1).CurrentGuild, 8);
    EXPECT_EQ(e->ExperienceText->text(), "9000");
    EXPECT_EQ(e->GuildEx[1]->text(), "750");
    // GuildEx[8] is the current guild's box, so it also sets the character's experience, stored
    // scaled as 1,230,000.
    typeAndLeave(e->GuildEx[8], QStringLiteral("123"));
    EXPECT_EQ(e->ExperienceText->text(), "123");
    EXPECT_EQ(record(1).Experience.raw, 123 * 10000);
    // GuildEx[0] is not the current guild, so the experience box keeps 123.
    typeAndLeave(e->GuildEx[0], QStringLiteral("5"));
    EXPECT_EQ(e->ExperienceText->text(), "123");
    const std::vector<std::size_t> changed = save(e);
    EXPECT_EQ(fileValue(at(1, 1676)), 8);
    // The allowed changes are the current guild, the character's experience, and the experience of
    // guild records 1, 2 and 9.
    for (std::size_t p : changed)
        EXPECT_TRUE(p == at(1, 1676) || (p >= at(1, 1646) && p < at(1, 1654)) ||
                    (p >= at(1, guildSlot(1, 2)) && p < at(1, guildSlot(1, 10))) ||
                    (p >= at(1, guildSlot(2, 2)) && p < at(1, guildSlot(2, 10))) ||
                    (p >= at(1, guildSlot(9, 2)) && p < at(1, guildSlot(9, 10))))
            << p;
}

TEST_F(CharacterEditorTest, CompanionsAreChosenResetAndEmptied) {
    CharacterEditor* e = open(2, {"Aldo", "", "Brea"}, 2, false, [](FileFixture& f) {
        // Companion 2 holds monster index 9, which the list does not have, with number 99 and hits
        // 44.
        f.i16(at(1, companion(2, 15)), 9);  // a monster the list does not have
        f.i16(at(1, companion(2, 17)), 99);
        f.i16(at(1, companion(2, 19)), 44);
    });
    ASSERT_NE(e, nullptr);
    pick(e->ListofCharacters, 1);
    EXPECT_EQ(e->CompRace[0]->currentText(), "<none>");
    EXPECT_TRUE(e->CompRace[1]->currentText().contains("unknown"));
    EXPECT_EQ(e->CompHits[1]->text(), "44");

    // "<none>": what is typed into its boxes is discarded.
    typeAndLeave(e->CompHits[0], QStringLiteral("12"));
    EXPECT_EQ(e->CompHits[0]->text(), "");
    // Choosing a monster keeps the companion's numbers; the reset takes the monster's.
    choose(e->CompRace[0], 1);  // Wolf
    const CompanionSlot& c = record(1).CompanionSlots[0];
    EXPECT_EQ(c.MonsterIndex, 1);
    EXPECT_EQ(c.MonsterNumber, 71);
    EXPECT_EQ(c.CompanionValue, 100);
    // Hits are capped at 5000 and set both the current and the maximum hits.
    typeAndLeave(e->CompHits[0], QStringLiteral("6000"));
    EXPECT_EQ(c.HitPoints, 5000);
    EXPECT_EQ(c.MaxHitPoints, 5000);
    typeAndLeave(e->CompAScore[0], QStringLiteral("33"));
    EXPECT_EQ(c.AttackScore, 33);
    // The reset copies the Wolf's 300 hits and its attack and defence of 15 and 16, overwriting
    // the typed 33.
    click(e->ResetComp[0]);
    EXPECT_EQ(c.HitPoints, 300);
    EXPECT_EQ(c.MaxHitPoints, 300);
    EXPECT_EQ(c.AttackScore, 15);
    EXPECT_EQ(c.DefenceScore, 16);
    EXPECT_EQ(e->CompDScore[0]->text(), "16");
    // Type-ahead in the companion's list picks Bear.
    e->CompRace[0]->setFocus();
    e->CompRace[0]->lineEdit()->selectAll();
    // Type-ahead b selects the Bear, index 2 and number 72, without changing the numbers that the
    // reset copied.
    QTest::keyClick(e->CompRace[0]->lineEdit(), Qt::Key_B);
    EXPECT_EQ(c.MonsterIndex, 2);
    EXPECT_EQ(c.MonsterNumber, 72);
    // Companion 3 back to none.
    choose(e->CompRace[2], 0);
    // Choosing entry 0 stores index -1; companion 3 was already -1, so no bytes of it change.
    EXPECT_EQ(record(1).CompanionSlots[2].MonsterIndex, -1);

    const std::vector<std::size_t> changed = save(e);
    EXPECT_EQ(fileValue(at(1, companion(1, 15))), 2);
    EXPECT_EQ(fileValue(at(1, companion(1, 17))), 72);
    EXPECT_EQ(fileValue(at(1, companion(1, 19))), 300);
    EXPECT_EQ(fileValue(at(1, companion(1, 29))), 100);
    // The unknown index 9 of companion 2 is written back unchanged.
    EXPECT_EQ(fileValue(at(1, companion(2, 15))), 9) << "the unknown monster is kept";
    // Every change lies in companion 1, between fields 15 and 30.
    for (std::size_t p : changed) EXPECT_TRUE(p >= at(1, companion(1, 15)) && p < at(1, companion(1, 31))) << p;
}

TEST_F(CharacterEditorTest, ReloadDropsTheEditsAndWaitsForAPick) {
    CharacterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    pick(e->ListofCharacters, 1);
    typeAndLeave(e->GoldText, QStringLiteral("5"));
    // Re-load drops the pick: Save and the fields are disabled and empty again, and the lists keep
    // their sizes without duplicates.
    click(e->RevertButton);
    EXPECT_FALSE(e->SaveButton->isEnabled());
    EXPECT_FALSE(e->GoldText->isEnabled());
    EXPECT_TRUE(e->GoldText->text().isEmpty());
    EXPECT_EQ(roster(e).size(), 3);
    EXPECT_EQ(entries(e->NameofItem).size(), 5);
    for (QComboBox* c : e->CompRace) EXPECT_EQ(entries(c).size(), 3);
    // The record holds the file's gold again, so the typed 5 is gone.
    EXPECT_EQ(record(1).Gold.raw, 99 * 10000);
}

TEST_F(CharacterEditorTest, FailuresAreReportedAndLoseNothing) {
    // A damaged item file: one message at the opening, and the editor opens.
    Bytes items = itemFileWithQuantities(2, kItems);
    // Cut to 400 bytes, the game 2 item file ends in the middle of a record.
    items.resize(400);
    // The first opening writes a valid item file; after the close, the damaged one replaces it
    // before the second opening.
    CharacterEditor* e = open(2);
    ASSERT_NE(e, nullptr);
    click(e->CloseButton);
    writeBytes(gameFile("tdata3.tvl"), items);
    const QStringList boxes = press(QStringLiteral("CharacterEditorButton"));
    // The damaged item file gives one box that names it, and the editor still opens.
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains("tdata3.tvl")) << boxes[0].toStdString();
    e = window<CharacterEditor>();
    ASSERT_NE(e, nullptr);

    // A save into a file that has gone says so, and keeps the edit for the next try.
    pick(e->ListofCharacters, 1);
    typeAndLeave(e->StatsText[0], QStringLiteral("77"));
    fs::remove(gameFile("tdata4.tvl"));
    // With the character file removed, the save shows the question and a failure naming
    // tdata4.tvl, but never the saved message.
    const QStringList failed = click(e->SaveButton, QMessageBox::Yes);
    ASSERT_EQ(failed.size(), 2);
    EXPECT_TRUE(failed[1].contains("tdata4.tvl")) << failed[1].toStdString();
    EXPECT_FALSE(failed.contains(kSaved));
    writeBytes(gameFile("tdata4.tvl"), original_);
    // Once the file is back, the edit kept from the failed save is written: 77 replaces 10 in the
    // low byte at offset 56.
    EXPECT_EQ(save(e), (std::vector<std::size_t>{at(1, 56)}));
}

}  // namespace
}  // namespace tavrel::editors::test
