/*
 * Answers questions about record maps and builds the map of each record kind for a game version
 * and name length. recordMap fills a throwaway record whose name has the requested length, walks
 * that kind's layout declaration with makeLayoutMap and gets its fields sorted by offset. find,
 * fieldAt and gaps then scan that sorted list from the front. The kKinds table ties each kind to
 * its data-command name and file number, and the lookups by name or kind go through it.
 */
#include "formats/layout_map.h"

#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <limits>
#include <stdexcept>

namespace tavrel {

// Only array fields get brackets, and the range ends at firstElement + count - 1: firstElement 1
// and count 11 give "Resistances[1..11]", while element index 24 (stored as firstElement 25, count
// 1) gives "Extra[25]".
std::string MapField::label() const {
    if (!isArray()) return name;
    if (count == 1) return name + "[" + std::to_string(firstElement) + "]";
    return name + "[" + std::to_string(firstElement) + ".." + std::to_string(firstElement + count - 1) + "]";
}

// A linear scan of the offset-sorted list, so for an array stored in pieces the run with the
// lowest offset is returned.
const MapField* LayoutMap::find(std::string_view name) const {
    for (const MapField& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// The offset already includes the map's base, so it counts from the record's first byte;
// MapOffsets subtracts base to count from the NameLength instead.
std::size_t LayoutMap::offsetOf(std::string_view name) const {
    if (const MapField* f = find(name)) return f->offset;
    throw std::logic_error("the record's layout declares no field " + std::string(name));
}

// The first field in offset order whose bytes [offset, end) hold the byte wins, and a field of
// width 0 never matches.
const MapField* LayoutMap::fieldAt(std::size_t offset) const {
    for (const MapField& f : fields)
        if (offset >= f.offset && offset < f.end()) return &f;
    return nullptr;
}

// Walks the fields in offset order, keeping `covered` as the end of everything seen so far. For
// recordSize 10 and fields [0,2) and [4,6): the second field leaves {2,2}, covered becomes 6 and
// the tail adds {6,4}. Gaps are cut at recordSize, so fields past the record add none.
std::vector<MapGap> LayoutMap::gaps() const {
    std::vector<MapGap> out;
    std::size_t covered = 0;  // every byte before this is covered or listed
    for (const MapField& f : fields) {
        if (f.offset > covered && covered < recordSize)
            out.push_back({covered, std::min(f.offset, recordSize) - covered});
        // max keeps `covered` from moving back when a field lies inside an earlier, longer one.
        covered = std::max(covered, f.end());
    }
    if (covered < recordSize) out.push_back({covered, recordSize - covered});
    return out;
}

namespace {

// The order here is the order recordKinds() lists. fileNumber is the N of the kind's tdataN.tvl.
const std::vector<RecordKindInfo> kKinds{
    {RecordKind::Characters, "characters", 4}, {RecordKind::Monsters, "monsters", 5},
    {RecordKind::Items, "items", 3},           {RecordKind::Spells, "spells", 2},
    {RecordKind::Races, "races", 1},           {RecordKind::Guilds, "guilds", 1},
    {RecordKind::Store, "store", 6},           {RecordKind::Confinement, "confinement", 15},
};

// Tavrel II monster, item and spell records begin with a NameLengthCopy that
// their layouts leave alone; their NameLength lies two bytes in.
constexpr std::size_t kCopyWidth = 2;

// NameLength and Name are made to agree, so that the name's text field has `nameLength` bytes and
// every field after it moves by that many.
template <class R>
R named(std::size_t nameLength) {
    R r;
    r.NameLength = static_cast<std::int16_t>(nameLength);
    r.Name.assign(nameLength, ' ');
    return r;
}

}  // namespace

const std::vector<RecordKindInfo>& recordKinds() { return kKinds; }

std::optional<RecordKind> recordKindNamed(std::string_view name) {
    for (const RecordKindInfo& k : kKinds)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

const RecordKindInfo& recordKindInfo(RecordKind kind) {
    for (const RecordKindInfo& k : kKinds)
        if (k.kind == kind) return k;
    throw std::logic_error("unknown record kind");
}

// Characters, store and confinement entries carry no name length, so their maps ignore it.
bool mapNeedsNameLength(RecordKind kind) {
    return kind != RecordKind::Characters && kind != RecordKind::Store && kind != RecordKind::Confinement;
}

std::size_t mapMaxNameLength(RecordKind kind, const GameVersion& v) {
    if (!mapNeedsNameLength(kind)) return 0;
    if (!v.isGameI()) return static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
    switch (kind) {
    case RecordKind::Monsters: return kMonsterGameIMaxName;
    case RecordKind::Items: return kItemGameIMaxName;
    case RecordKind::Spells: return static_cast<std::size_t>(kSpellGameIMaxNameLength);
    case RecordKind::Races: return static_cast<std::size_t>(kRaceGameIMaxNameLength);
    case RecordKind::Guilds: return static_cast<std::size_t>(kGuildGameIMaxNameLength);
    default: return 0;
    }
}

LayoutMap recordMap(RecordKind kind, const GameVersion& v, std::size_t L) {
    const bool one = v.isGameI();
    switch (kind) {
    case RecordKind::Characters: {
        CharacterRecord r;
        return makeLayoutMap(kCharacterSlotSize, 0, [&](LayoutMapIO& io) { layout(io, r); });
    }
    case RecordKind::Monsters: {
        auto r = named<MonsterRecord>(L);
        return makeLayoutMap(one ? kMonsterGameIRecordSize : kMonsterGameIIRecordSize + L,
                             one ? 0 : kCopyWidth, [&](LayoutMapIO& io) { layoutMonster(io, r, v); });
    }
    case RecordKind::Items: {
        auto r = named<ItemRecord>(L);
        return makeLayoutMap(one ? kItemGameIRecordSize : kItemGameIIRecordSize + L,
                             one ? 0 : kCopyWidth, [&](LayoutMapIO& io) { layoutItem(io, r, v); });
    }
    case RecordKind::Spells: {
        auto r = named<SpellRecord>(L);
        if (one) return makeLayoutMap(kSpellGameISlotSize, 0, [&](LayoutMapIO& io) { layoutSpellGameI(io, r); });
        return makeLayoutMap(kSpellGameIIRecordSize + L, kCopyWidth,
                             [&](LayoutMapIO& io) { layoutSpellGameII(io, r); });
    }
    case RecordKind::Races: {
        auto r = named<RaceRecord>(L);
        return makeLayoutMap(one ? kGuildRaceSlotSize : kRaceGameIIRecordSize + L, 0,
                             [&](LayoutMapIO& io) { layout(io, r); });
    }
    case RecordKind::Guilds: {
        auto r = named<GuildRecord>(L);
        return makeLayoutMap(one ? kGuildRaceSlotSize : kGuildGameIIRecordSize + L, 0,
                             [&](LayoutMapIO& io) { layout(io, r); });
    }
    case RecordKind::Store: {
        StoreEntry e;
        return makeLayoutMap(kStoreEntrySize, 0, [&](LayoutMapIO& io) { layout(io, e); });
    }
    case RecordKind::Confinement: {
        ConfinementEntry e;
        return makeLayoutMap(kConfinementEntrySize, 0, [&](LayoutMapIO& io) { layout(io, e); });
    }
    }
    // Reached only for a RecordKind value outside its enumerators.
    throw std::logic_error("unknown record kind");
}

}  // namespace tavrel
