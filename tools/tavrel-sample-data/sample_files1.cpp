// Sample character, monster, item, store and confinement files.
//
// Each file's frame (headers, name lengths, names, the bytes no editor
// interprets) is laid down with the byte layer; every field an editor reads is
// then filled in by the editor's own writer, so the set agrees with the readers
// by construction.
#include "sample.h"

#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/store.h"

#include <set>
#include <stdexcept>

namespace tavrel::sample {
namespace {

// Draws uniformly from lo to hi inclusive, building a fresh distribution on each call so that only
// the shared engine carries state between calls.
int roll(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
// True in `percent` of a hundred draws: roll(1, 100) <= percent, so 0 is never true and 100 is
// always true.
bool chance(std::mt19937& rng, int percent) { return roll(rng, 1, 100) <= percent; }
// Needs a non-empty vector, since the upper bound is size() - 1.
template <class T>
const T& pick(std::mt19937& rng, const std::vector<T>& v) { return v[static_cast<std::size_t>(roll(rng, 0, static_cast<int>(v.size()) - 1))]; }

// Turns a failing Status into an exception carrying its message, so a failed write stops the whole
// set.
void save(const std::filesystem::path& path, const Bytes& bytes) {
    if (Status s = writeWholeFile(path, bytes); !s) throw std::runtime_error(s.message);
}
// Same rule as save for any other Status: failure becomes a runtime_error with the Status message.
void check(const Status& s) {
    if (!s) throw std::runtime_error(s.message);
}

// `count` different names, each made of one word of `first` and one of `second`.
std::vector<std::string> names(std::mt19937& rng, const std::vector<std::string>& first,
                               const std::vector<std::string>& second, std::size_t count, std::size_t maxLength) {
    // The loop returns only once `count` distinct names of at most maxLength characters exist, so
    // `count` must not exceed the number of word pairs that fit.
    std::vector<std::string> out;
    std::set<std::string> seen;
    while (out.size() < count) {
        // One roll per statement: the order of a sum's operands is the compiler's
        // choice, and the same seed must give the same files from every build.
        std::string n = pick(rng, first);
        n += " " + pick(rng, second);
        // A rejected name has still used up its two rolls, so rejections shift every later value
        // drawn from the same engine.
        if (n.size() > maxLength || !seen.insert(n).second) continue;
        out.push_back(n);
    }
    return out;
}

// The full set's names: `count` distinct names of exactly maxLength characters,
// the longest a Tavrel I record has room for.
std::vector<std::string> longestNames(const std::vector<std::string>& first, const std::vector<std::string>& second,
                                      std::size_t count, std::size_t maxLength) {
    // Appended to every name and then cut at maxLength, so each name reaches the full length as
    // long as the base plus this tail is at least maxLength long.
    static const std::string tail = " of the Deep Halls beyond the Last Mountains of the North";
    std::vector<std::string> out;
    for (std::size_t k = 0; k < count; ++k) {
        // Walks the word pairs in order, with the first word changing fastest: with 12 first
        // words, k = 13 gives first[1] and second[1], numbered 14.
        std::string n = first[k % first.size()] + " " + second[(k / first.size()) % second.size()] + " " +
                        std::to_string(k + 1);
        // Cuts to exactly maxLength; the running number stays in the name only if it falls before
        // the cut.
        n = (n + tail).substr(0, maxLength);
        // A cut that lands just after a word leaves a trailing blank, which is turned into a full
        // stop so the name never ends in a space.
        if (n.back() == ' ') n.back() = '.';
        out.push_back(std::move(n));
    }
    return out;
}

// Positions given to these two helpers are 1-based, as the b[p - 1] conversion in writeItemFile
// shows.
void putI16(Bytes& b, std::size_t pos, int v) { ByteWriter(b).put<std::int16_t>(pos, static_cast<std::int16_t>(v)); }
void putByte(Bytes& b, std::size_t pos, int v) { ByteWriter(b).put<std::uint8_t>(pos, static_cast<std::uint8_t>(v)); }

// Lays down a record file's frame: the header, then one record per name, each
// `fixed` + L bytes (Tavrel II) or `slot` bytes (Tavrel I). Returns the
// position of every record's NameLength.
std::vector<std::size_t> recordFrame(Bytes& b, const GameVersion& v, const std::vector<std::string>& list,
                                     std::size_t gameIHeader, std::size_t slot, std::size_t fixed) {
    // Collects the 1-based position of each record's NameLength, in list order, so the callers can
    // place fields relative to the name.
    std::vector<std::size_t> at;
    // Tavrel I: a zeroed header of gameIHeader bytes, then one fixed slot per name, with
    // NameLength at the slot's first byte and the name right after it.
    if (v.isGameI()) {
        b.assign(gameIHeader, 0);
        for (const std::string& n : list) {
            // b.size() + 1 is the 1-based position of the slot that is about to be added.
            const std::size_t pos = b.size() + 1;
            b.resize(b.size() + slot, 0);
            putI16(b, pos, static_cast<int>(n.size()));
            ByteWriter(b).putText(pos + 2, n);
            at.push_back(pos);
        }
        // Without this all-zero slot, a reader would go on past the last name.
        b.resize(b.size() + slot, 0);  // a record of name length 0 ends the list
    } else {
        // The header length depends on the Tavrel II version, and its last two bytes hold the
        // record count: with gameIIVersion 0 the header is 11 bytes and the count sits at position
        // 10.
        const std::size_t header = 11 + static_cast<std::size_t>(v.gameIIVersion);
        b.assign(header, 0);
        putI16(b, header - 1, static_cast<int>(list.size()));
        for (const std::string& n : list) {
            // Each record starts with NameLengthCopy, then NameLength, then the name from copy +
            // 4; the record grows by the name's length on top of `fixed`.
            const std::size_t copy = b.size() + 1;
            b.resize(b.size() + fixed + n.size(), 0);
            putI16(b, copy, static_cast<int>(n.size()));      // NameLengthCopy
            putI16(b, copy + 2, static_cast<int>(n.size()));  // NameLength
            ByteWriter(b).putText(copy + 4, n);
            at.push_back(copy + 2);
        }
    }
    return at;
}

// Word pools. names() picks from them by roll and longestNames() by index, so editing an entry
// changes every set produced from a given seed.
const std::vector<std::string> kItemMaterial{"Iron", "Steel", "Silver", "Bronze", "Elven", "Dwarven", "Rusty",
                                             "Golden", "Bone", "Crystal", "Oaken", "Ebony"};
const std::vector<std::string> kItemKind{"Dagger", "Sword", "Mace", "Axe", "Staff", "Shield", "Helmet", "Gloves",
                                         "Boots", "Ring", "Amulet", "Robe", "Hammer", "Cross", "Girdle", "Rod"};
const std::vector<std::string> kMonsterTrait{"Giant", "Cave", "Grey", "Lesser", "Greater", "Swamp", "Fire",
                                             "Frost", "Night", "Stone", "Wild", "Ancient"};
const std::vector<std::string> kMonsterKind{"Rat", "Bat", "Spider", "Goblin", "Orc", "Wolf", "Slime", "Imp",
                                            "Troll", "Wraith", "Drake", "Ghoul", "Serpent", "Beetle"};
const std::vector<std::string> kFirstNames{"Aldric", "Brenna", "Corwin", "Dara", "Elspeth", "Fenn", "Gwyn",
                                           "Halla", "Ivo", "Jorund", "Kestrel", "Lio", "Maren", "Nyx"};

// Records 2 and 3 of a worst set: the longest name and one of control characters.
void addWorstNames(std::vector<std::string>& list, const GameVersion& v, std::size_t gameIRoom) {
    const std::size_t room = v.isGameI() ? gameIRoom : kLongestGameIIName;
    list.push_back(longestName(room));
    list.push_back(controlName(room));
}

ItemTable writeItemFile(const std::filesystem::path& dir, const GameVersion& v, std::mt19937& rng, int count,
                        SetKind kind) {
    const bool full = kind == SetKind::Full;
    // Record 0 gets no rolled fields below, so it keeps the defaults of ItemRecord.
    std::vector<std::string> list{"Bare Hands"};  // the first record: the other editors' placeholder
    if (kind == SetKind::Worst) addWorstNames(list, v, kItemGameIMaxName);
    // count must be at least list.size() (1, or 3 in a worst set); otherwise this unsigned
    // subtraction wraps.
    const auto more = static_cast<std::size_t>(count) - list.size();
    for (std::string& n : full ? longestNames(kItemMaterial, kItemKind, more, kItemGameIMaxName)
                               : names(rng, kItemMaterial, kItemKind, more, kItemGameIMaxName))
        list.push_back(std::move(n));
    Bytes b;
    // Passing kItemGameIStart - 1 as the header length makes the first record begin at position
    // kItemGameIStart.
    const std::vector<std::size_t> at = recordFrame(b, v, list, kItemGameIStart - 1, kItemGameIRecordSize, kItemGameIIRecordSize);
    // Blanks go from 88 + L bytes past NameLength up to the slot's last byte (at + slot - 1), with
    // b[p - 1] converting 1-based positions to indices.
    if (v.isGameI())  // the padding after the fields holds blanks
        for (std::size_t k = 0; k < list.size(); ++k)
            for (std::size_t p = at[k] + 88 + list[k].size(); p < at[k] + kItemGameIRecordSize; ++p) b[p - 1] = ' ';

    ItemTable table;
    for (std::size_t k = 0; k < list.size(); ++k) {
        ItemRecord r;
        // RecordPosition and NameLength must match the frame just laid down, since the writer
        // places fields relative to them.
        r.RecordPosition = static_cast<std::int32_t>(at[k]);
        r.NameLength = static_cast<std::int16_t>(list[k].size());
        r.Name = list[k];
        // ItemNumber equals the list index here, so the character file's ItemIndex and ItemNumber
        // coincide.
        r.ItemNumber = static_cast<std::int16_t>(k);
        if (k > 0) {
            r.AttackScore = static_cast<std::int16_t>(roll(rng, 0, 60));
            r.DefenceScore = static_cast<std::int16_t>(roll(rng, 0, 40));
            r.Cost = roll(rng, 5, 250000);
            r.Swings = static_cast<std::int16_t>(roll(rng, 1, 4));
            r.Hands = static_cast<std::int16_t>(roll(rng, 0, 2));
            r.GuildRatio = static_cast<std::int16_t>(roll(rng, 50, 400));
            r.AttackModifier = static_cast<float>(roll(rng, 0, 30)) / 10.0f;
            const int specials = v.isGameI() ? 6 : 13;
            for (int i = 0; i < specials; ++i)
                if (chance(rng, 12)) r.Specials[i] = v.isGameI() ? 1.0f : static_cast<float>(roll(rng, 1, 10)) / 2.0f;
            if (chance(rng, 40)) {  // an item with a spell
                r.SpellNumber = static_cast<std::int16_t>(roll(rng, 1, 30));
                r.SpellQuantity = static_cast<std::int16_t>(roll(rng, 1, 50));
            }
            bool anyGuild = false;
            // Each of the 12 guilds is allowed with 60% chance; anyGuild records whether at least
            // one was.
            for (int g = 0; g < 12; ++g) anyGuild |= (r.AllowedGuilds[g] = chance(rng, 60) ? 1 : 0) != 0;
            // Guarantees at least one allowed guild, falling back to guild 0.
            if (!anyGuild) r.AllowedGuilds[0] = 1;
            for (int s = 0; s < 6; ++s) r.RequiredStats[s] = static_cast<std::int16_t>(chance(rng, 50) ? roll(rng, 5, 18) : 0);
            for (int s = 0; s < 6; ++s) r.StatModifiers[s] = static_cast<std::int16_t>(chance(rng, 15) ? roll(rng, -3, 5) : 0);
        }
        if (!v.isGameI()) {  // the item editor never writes description numbers
            r.DescriptionNumber = static_cast<std::int16_t>(k);
            // DescriptionNumber is written straight into the frame, 246 + L bytes past NameLength,
            // and is also kept in the record so the returned table matches the file.
            putI16(b, at[k] + 246 + list[k].size(), r.DescriptionNumber);
        }
        table.records.push_back(std::move(r));
    }
    // writeItems fills every field the editor reads into the frame built above.
    check(writeItems(b, v, table));
    save(dir / dataFileName(3), b);
    // The table is returned because the monster, character and store files all refer to its
    // records.
    return table;
}

MonsterTable writeMonsterFile(const std::filesystem::path& dir, const GameVersion& v, std::mt19937& rng, int count,
                              const ItemTable& items, SetKind kind) {
    const bool full = kind == SetKind::Full;
    std::vector<std::string> list{"Nobody"};  // the first record: the other editors' placeholder
    if (kind == SetKind::Worst) addWorstNames(list, v, kMonsterGameIMaxName);
    const auto more = static_cast<std::size_t>(count) - list.size();
    for (std::string& n : full ? longestNames(kMonsterTrait, kMonsterKind, more, kMonsterGameIMaxName)
                               : names(rng, kMonsterTrait, kMonsterKind, more, kMonsterGameIMaxName))
        list.push_back(std::move(n));
    Bytes b;
    const std::vector<std::size_t> at = recordFrame(b, v, list, kMonsterGameIStart - 1, kMonsterGameIRecordSize, kMonsterGameIIRecordSize);

    MonsterTable table;
    // Tavrel II places the type and size bytes 130 bytes further into the record than Tavrel I.
    const std::size_t g = v.isGameI() ? 0 : 130;
    for (std::size_t k = 0; k < list.size(); ++k) {
        MonsterRecord r;
        r.RecordPosition = static_cast<std::int32_t>(at[k]);
        r.NameLength = static_cast<std::int16_t>(list[k].size());
        r.Name = list[k];
        r.MonsterNumber = static_cast<std::int16_t>(k);
        // Level rises with the record index from 1 to 19: with 40 records, k = 0 gives 1 and k =
        // 39 gives 1 + 741 / 40 = 19.
        const int level = 1 + static_cast<int>(k * 19 / list.size());
        // Scaling by level keeps every value within int16: at most 40 × 19 = 760 attack and 60 ×
        // 19 = 1140 hit points.
        r.AttackScore = static_cast<std::int16_t>(roll(rng, 5, 40) * level);
        r.DefenceScore = static_cast<std::int16_t>(roll(rng, 5, 30) * level);
        r.HitPoints = static_cast<std::int16_t>(roll(rng, 4, 60) * level);
        r.Groups = static_cast<std::uint8_t>(roll(rng, 1, 4));
        r.GroupSize = static_cast<std::uint8_t>(roll(rng, 1, 15));
        r.FirstLevel = static_cast<std::uint8_t>(level);
        for (auto& res : r.Resistances) res = static_cast<std::int16_t>(chance(rng, 30) ? roll(rng, 5, 100) : 0);
        const int specials = v.isGameI() ? 20 : 21;
        for (int i = 0; i < specials; ++i)
            if (chance(rng, 10)) r.Specials[i] = v.isGameI() ? 1.0f : static_cast<float>(roll(rng, 1, 10)) / 2.0f;
        const int spellClasses = v.isGameI() ? 18 : 23;
        for (int i = 0; i < spellClasses; ++i)
            if (chance(rng, 10)) r.Spells[i] = static_cast<std::int16_t>(v.isGameI() ? 1 : roll(rng, 1, 9));
        // The multiplier 1 + level / 4 runs from 1 to 5, so these stats reach at most 150.
        r.Strength = static_cast<std::int16_t>(roll(rng, 3, 30) * (1 + level / 4));
        r.Constitution = static_cast<std::int16_t>(roll(rng, 3, 30) * (1 + level / 4));
        r.Dexterity = static_cast<std::int16_t>(roll(rng, 3, 30) * (1 + level / 4));
        // Half of all slots are empty (-1), 30% hold an item type from 0 to 35, and 20% hold a
        // specific item encoded as -ItemNumber - 2 (ItemNumber 7 gives -9). The placeholder
        // monster's slots are all empty, though its roll is still drawn. Needs at least two items.
        for (auto& slot : r.ItemSlots) {
            const int kind = roll(rng, 1, 100);
            if (kind <= 50 || k == 0) slot = -1;                          // nothing
            else if (kind <= 80) slot = static_cast<std::int16_t>(roll(rng, 0, 35));  // an item type
            else slot = static_cast<std::int16_t>(-items.records[static_cast<std::size_t>(
                                                      roll(rng, 1, static_cast<int>(items.records.size()) - 1))]
                                                        .ItemNumber -
                                                  2);  // one specific item
        }
        // Fields the monster editor never writes: type, size, description.
        const std::size_t f = at[k] + 2 + list[k].size();
        // f is the position just past the name; the type byte sits 90 bytes after it and the size
        // byte 128 bytes after it, both shifted by g.
        putByte(b, f + g + 90, roll(rng, 0, 18));
        putByte(b, f + g + 128, roll(rng, 0, 5));
        // In Tavrel II the description number equals the record index, matching the item file's
        // scheme.
        if (!v.isGameI()) putI16(b, f + 268, static_cast<int>(k));
        table.records.push_back(std::move(r));
    }
    check(writeMonsters(b, v, table));
    save(dir / dataFileName(5), b);
    return table;
}

void writeCharacterFile(const std::filesystem::path& dir, std::mt19937& rng, const ItemTable& items,
                        const MonsterTable& monsters, std::size_t slots) {
    // The zeroed image covers the header and every slot; writeCharacters then fills the fields of
    // each record.
    Bytes b(kFirstCharacterPosition - 1 + kCharacterSlotSize * slots, 0);
    CharacterFile file;
    // Counts only the named slots, which becomes the file's CharacterCount.
    std::int16_t named = 0;
    for (std::size_t n = 1; n <= slots; ++n) {
        CharacterRecord r;
        // Slots 5 and 10: deleted characters. Deleting blanks only the name, so
        // these keep a whole character for "Un-delete all characters" to bring back.
        const bool deleted = n % 5 == 0;
        r.Name = deleted ? std::string(kCharacterNameWidth, ' ') : kFirstNames[(n - 1) % kFirstNames.size()];
        r.Name.resize(kCharacterNameWidth, ' ');
        // Item and companion slots start empty (-1) before the first few are filled below.
        for (auto& s : r.ItemSlots) s.ItemNumber = -1;
        for (auto& c : r.CompanionSlots) {
            c.CompanionName = std::string(kCompanionNameWidth, ' ');
            c.MonsterIndex = -1;
        }
        if (!deleted) ++named;
        r.Race = static_cast<std::int16_t>(roll(rng, 0, 8));
        r.Alignment = static_cast<std::int16_t>(roll(rng, 0, 2));
        r.Sex = static_cast<std::int16_t>(roll(rng, 0, 1));
        const int years = roll(rng, 17, 60);
        // Days of age: 30 years plus 100 days gives 10950 + 100 = 11050.
        r.AgeDays = static_cast<float>(365 * years + roll(rng, 0, 364));
        r.DungeonLevel = static_cast<std::int16_t>(chance(rng, 50) ? 0 : roll(rng, 1, 15));
        r.AttackScore = static_cast<float>(roll(rng, 10, 900));
        r.DefenceScore = static_cast<float>(roll(rng, 10, 700));
        for (auto& s : r.Stats) s = static_cast<std::int16_t>(roll(rng, 8, 25));
        r.Picture = static_cast<std::int16_t>(roll(rng, 1, 24));
        r.MaxHitPoints = static_cast<std::int16_t>(roll(rng, 10, 999));
        // Hit points are drawn from 1 to MaxHitPoints, so they never exceed the maximum.
        r.HitPoints = static_cast<std::int16_t>(roll(rng, 1, r.MaxHitPoints));
        const std::int64_t whole = roll(rng, 0, 500000);
        // Money is held in ten-thousandths: 12 whole coins plus a fraction of 345 is stored as
        // 120345. Bank gold is always whole.
        r.Gold = Money64{whole * 10000 + roll(rng, 0, 9999)};
        r.BankGold = Money64{static_cast<std::int64_t>(roll(rng, 0, 5000000)) * 10000};
        r.CurrentGuild = static_cast<std::int16_t>(roll(rng, 0, 11));
        for (std::size_t g = 0; g < r.GuildSlots.size(); ++g) {
            GuildSlot& slot = r.GuildSlots[g];
            // The current guild is always a membership; any other guild is one with a 25% chance.
            const bool member = g == static_cast<std::size_t>(r.CurrentGuild) || chance(rng, 25);
            slot.Level = static_cast<std::int16_t>(member ? roll(rng, 1, 60) : 0);
            slot.GuildExperience = Money64{member ? static_cast<std::int64_t>(roll(rng, 0, 9000000)) * 10000 : 0};
            if (member && chance(rng, 20)) slot.QuestA = slot.QuestB = static_cast<std::int16_t>(roll(rng, 1, 9));
        }
        // Overall experience copies the experience of the current guild.
        r.Experience = r.GuildSlots[static_cast<std::size_t>(r.CurrentGuild)].GuildExperience;
        // Fills slots 0 to carried - 1, so ItemSlots needs at least 12 entries.
        const int carried = roll(rng, 2, 12);
        for (int i = 0; i < carried; ++i) {
            ItemSlot& s = r.ItemSlots[static_cast<std::size_t>(i)];
            // Starting at 1 keeps the placeholder item out of every inventory.
            const int index = roll(rng, 1, static_cast<int>(items.records.size()) - 1);  // list entry
            const ItemRecord& item = items.records[static_cast<std::size_t>(index)];
            s.ItemIndex = static_cast<std::int16_t>(index);
            s.ItemNumber = item.ItemNumber;
            // Shifts the character's alignment of 0 to 2 into the item's range of 1 to 3.
            s.Alignment = static_cast<std::int16_t>(r.Alignment + 1);
            // Items without a spell carry no charges; the others get from 0 up to the item's
            // SpellQuantity.
            s.Charges = static_cast<std::int16_t>(item.SpellQuantity ? roll(rng, 0, item.SpellQuantity) : 0);
            s.Equipped = static_cast<std::int16_t>(chance(rng, 40) ? 1 : 0);
        }
        const int companions = roll(rng, 0, 4);
        for (int k = 0; k < companions; ++k) {
            CompanionSlot& c = r.CompanionSlots[static_cast<std::size_t>(k)];
            const int index = roll(rng, 1, static_cast<int>(monsters.records.size()) - 1);
            const MonsterRecord& m = monsters.records[static_cast<std::size_t>(index)];
            c.CompanionName = m.Name.substr(0, kCompanionNameWidth);
            c.CompanionName.resize(kCompanionNameWidth, ' ');
            c.MonsterIndex = static_cast<std::int16_t>(index);
            c.MonsterNumber = m.MonsterNumber;
            // Hit points are clamped to the range 1 to 5000, and attack and defence below to at
            // most 2000.
            c.MaxHitPoints = static_cast<std::int16_t>(std::max<int>(1, std::min<int>(m.HitPoints, 5000)));
            c.HitPoints = c.MaxHitPoints;
            c.AttackScore = static_cast<std::int16_t>(std::min<int>(m.AttackScore, 2000));
            c.DefenceScore = static_cast<std::int16_t>(std::min<int>(m.DefenceScore, 2000));
            c.CompanionValue = 100;
        }
        for (auto& res : r.Resistances) res = static_cast<std::int16_t>(chance(rng, 30) ? roll(rng, 5, 100) : 0);
        // Slot 7 is the only dead character.
        r.Dead = static_cast<std::int16_t>(n == 7 ? 1 : 0);
        r.AgeYears = ageYearsFromDays(r.AgeDays);
        file.records.push_back(std::move(r));
    }
    // SlotCount sets how many records are written; CharacterCount counts only the named
    // characters.
    file.SlotCount = slots;
    file.CharacterCount = named;
    file.hasCharacterCount = true;
    check(writeCharacters(b, file));
    save(dir / dataFileName(4), b);
}

// One entry per record of `records`. From the second record on (the first is
// the placeholder), `percent` in a hundred get counts from stock(entry); then
// identify(entry, k, record k) links entry k to its record as the editor does.
template <class Entry, class Record, class Stock, class Identify>
std::vector<Entry> sampleEntries(std::mt19937& rng, const std::vector<Record>& records, int percent, Stock&& stock,
                                 Identify&& identify) {
    // k is 1-based, matching the entry numbers passed to identify.
    std::vector<Entry> entries;
    for (std::size_t k = 1; k <= records.size(); ++k) {
        Entry e;
        // The first entry is never stocked and draws no chance roll; stock runs before identify,
        // so identify sees the counts.
        if (k > 1 && chance(rng, percent)) stock(e);
        identify(e, k, records[k - 1]);
        entries.push_back(e);
    }
    return entries;
}

// Good, neutral and evil counts of 0 to 3.
template <class Entry>
void rollAlignedCounts(std::mt19937& rng, Entry& e) {
    e.GoodCount = static_cast<std::int16_t>(roll(rng, 0, 3));
    e.NeutralCount = static_cast<std::int16_t>(roll(rng, 0, 3));
    e.EvilCount = static_cast<std::int16_t>(roll(rng, 0, 3));
}

void writeStoreFile(const std::filesystem::path& dir, std::mt19937& rng, const ItemTable& items) {
    // One entry per item, including the placeholder, after the header.
    Bytes b(kStoreFirstEntry - 1 + kStoreEntrySize * items.records.size(), 0);
    StoreTable table;
    table.StoreEntryCount = items.records.size();
    table.entries = sampleEntries<StoreEntry>(
        rng, items.records, 45,
        [&](StoreEntry& e) {
            // Unaligned stock runs from 0 to 9, while each aligned count runs from 0 to 3.
            e.UnalignedCount = static_cast<std::int16_t>(roll(rng, 0, 9));
            rollAlignedCounts(rng, e);
        },
        [](StoreEntry& e, std::size_t k, const ItemRecord& item) { storeNormalise(e, k, item.ItemNumber); });
    check(writeStoreEntries(b, table));
    save(dir / dataFileName(6), b);
}

void writeConfinementFile(const std::filesystem::path& dir, std::mt19937& rng, const MonsterTable& monsters) {
    Bytes b(kConfinementFirstEntry - 1 + kConfinementEntrySize * monsters.records.size(), 0);
    ConfinementTable table;
    table.EntryCount = monsters.records.size();
    // A quarter of the monsters after the placeholder get confinement counts.
    table.entries = sampleEntries<ConfinementEntry>(
        rng, monsters.records, 25, [&](ConfinementEntry& e) { rollAlignedCounts(rng, e); },
        [](ConfinementEntry& e, std::size_t k, const MonsterRecord& m) { updateEntryIdentity(e, k, m.MonsterNumber); });
    check(writeConfinementEntries(b, table));
    save(dir / dataFileName(15), b);
}

}  // namespace

// All five files draw from one engine in a fixed order, so the same seed and kind always give the
// same set. Items come first because every later file refers to them; monsters come next because
// characters and confinement refer to them.
RecordCounts writeCharacterMonsterItemStoreAndConfinementFiles(const std::filesystem::path& dir,
                                                                const GameVersion& version, std::mt19937& rng,
                                                                SetKind kind) {
    const bool full = kind == SetKind::Full;
    // Sets other than full get 48 items, 40 monsters and 14 character slots.
    const ItemTable items = writeItemFile(dir, version, rng, full ? kFullRecords : 48, kind);
    const MonsterTable monsters = writeMonsterFile(dir, version, rng, full ? kFullRecords : 40, items, kind);
    writeCharacterFile(dir, rng, items, monsters, full ? kFullRecords : 14);
    writeStoreFile(dir, rng, items);
    writeConfinementFile(dir, rng, monsters);
    // Returns the monster count first, then the item count.
    return {static_cast<int>(monsters.records.size()), static_cast<int>(items.records.size())};
}

}  // namespace tavrel::sample
