// The worst data each format admits: the names of a worst set, and the numbers
// its records 2 and 3 hold.
//
// The numbers are put into the written files through the record layouts, by an
// io of its own that writes a width's extreme into every number field a layout
// names, the read-only and raw ones too; the records are found by the project's
// own readers, so they are the records the editors list as 2 and 3.
#include "sample.h"

#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/files.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/layout.h"
#include "formats/monsters.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace tavrel::sample {

std::string longestName(std::size_t room) {
    static const std::string words = "Wide Words Make The Longest Name A Record Has Room For ";
    std::string name;
    while (name.size() < room) name += words;
    name.resize(room);
    if (name.back() == ' ') name.back() = 'W';
    return name;
}

std::string controlName(std::size_t room) {
    std::string name = "Tab\there, line\r\nbreak \x01\x02\x1b\x7f and high \x80\x9f\xa0\xe9\xff bytes";
    if (name.size() > room) name.resize(room);
    return name;
}

namespace {

// Walks a record layout and writes into `bytes` the lowest (or highest) value
// of each number field's width. Name lengths, names (whose length lies in the
// file) and values held only in memory are left; a fixed-width text without a
// length of its own gets the longest name (lowest) or the control-character
// name (highest).
class Extremes {
public:
    static constexpr bool reading = false;
    static constexpr bool writing = true;

    Extremes(Bytes& bytes, std::size_t base, bool highest) : bytes_(bytes), base_(base), highest_(highest) {}
    std::size_t base() const { return base_; }
    bool ok() const { return true; }

    template <FileNumber T>
    void field(const char* name, std::size_t offset, const T&, unsigned = FieldDefault) {
        if (std::string_view(name).starts_with("NameLength")) return;
        ByteWriter(bytes_).put<T>(base_ + offset, extreme<T>());
    }
    template <FileNumber T, std::size_t N>
    void array(const char* name, std::size_t offset, const std::array<T, N>& a, unsigned flags = FieldDefault) {
        for (std::size_t i = 0; i < N; ++i) field(name, offset + i * sizeOf<T>(), a[i], flags);
    }
    template <FileNumber T, std::size_t N>
    void element(const char* name, std::size_t offset, const std::array<T, N>& a, std::size_t i, unsigned flags = FieldDefault) {
        field(name, offset, a[i], flags);
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char* name, std::initializer_list<ArrayRun> runs, const std::array<T, N>& a,
                   unsigned flags = FieldDefault) {
        std::size_t i = 0;
        for (const ArrayRun& run : runs)
            for (std::size_t k = 0; k < run.count && i < N; ++k, ++i) field(name, run.offset + k * sizeOf<T>(), a[i], flags);
    }
    template <class T>
    void value(const char*, const T&, unsigned = FieldDefault, std::size_t = 0) {}
    void text(const char*, std::size_t offset, std::size_t width, const std::string&, unsigned flags = FieldDefault) {
        if (flags & FieldReadOnly) return;  // a name after its length
        std::string out = highest_ ? controlName(width) : longestName(width);
        out.resize(width, ' ');
        ByteWriter(bytes_).putText(base_ + offset, out);
    }
    template <class E, std::size_t N, class F>
    void group(const char*, std::size_t offset, std::size_t stride, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            Extremes sub(bytes_, base_ + offset + i * stride, highest_);
            f(sub, a[i]);
        }
    }

private:
    template <FileNumber T>
    T extreme() const {
        if constexpr (std::is_same_v<T, Money64>)
            return Money64{highest_ ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min()};
        else if constexpr (std::is_same_v<T, float>)
            return highest_ ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
        else
            return highest_ ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    }

    Bytes& bytes_;
    std::size_t base_;
    bool highest_;
};
static_assert(LayoutWalker<Extremes>);

Bytes load(const std::filesystem::path& path) {
    Bytes b;
    if (Status s = readWholeFile(path, b); !s) throw std::runtime_error(s.message);
    return b;
}
void save(const std::filesystem::path& path, const Bytes& bytes) {
    if (Status s = writeWholeFile(path, bytes); !s) throw std::runtime_error(s.message);
}

// Records 2 and 3 of a table read from `path`: record 2 gets the lowest values,
// record 3 the highest. `declare(io, record)` is the record's layout.
template <class Record, class Declare>
void worsen(const std::filesystem::path& path, std::vector<Record> records, Declare&& declare) {
    Bytes b = load(path);
    for (std::size_t k = 1; k < 3 && k < records.size(); ++k) {
        Extremes io(b, static_cast<std::size_t>(records[k].RecordPosition), k == 2);
        declare(io, records[k]);
    }
    save(path, b);
}

// Entries 2 and 3 of a file of fixed-size entries from `first`.
template <class Entry>
void worsenEntries(const std::filesystem::path& path, std::size_t first, std::size_t size) {
    Bytes b = load(path);
    for (std::size_t k = 2; k <= 3; ++k) {
        Entry e;
        Extremes io(b, first + size * (k - 1), k == 3);
        layout(io, e);
    }
    save(path, b);
}

template <class Table>
Table checked(Status s, Table table) {
    if (!s) throw std::runtime_error(s.message);
    return table;
}

}  // namespace

void worsenNumbers(const std::filesystem::path& dir, const GameVersion& v) {
    const int game = v.isGameI() ? 1 : 2;
    {
        ItemTable items;
        const Status s = ItemFileReader(dir / dataFileName(3), v, items);
        worsen(dir / dataFileName(3), checked(s, items).records,
               [&](Extremes& io, ItemRecord& r) { layoutItem(io, r, v); });
    }
    {
        MonsterTable monsters;
        const Status s = LoadMonsters(dir / dataFileName(5), v, monsters);
        worsen(dir / dataFileName(5), checked(s, monsters).records,
               [&](Extremes& io, MonsterRecord& r) { layoutMonster(io, r, v); });
    }
    {
        SpellTable spells;
        const Status s = SpellFileReader(dir / dataFileName(2), game, spells);
        worsen(dir / dataFileName(2), checked(s, spells).records, [&](Extremes& io, SpellRecord& r) {
            if (v.isGameI()) layoutSpellGameI(io, r);
            else layoutSpellGameII(io, r);
        });
    }
    {
        RaceTable races;
        const Status s = RaceFileReader(dir / dataFileName(1), game, races);
        worsen(dir / dataFileName(1), checked(s, races).records, [](Extremes& io, RaceRecord& r) { layout(io, r); });
        GuildTable guilds;
        const Status g = GuildFileReader(dir / dataFileName(1), game, guilds);
        worsen(dir / dataFileName(1), checked(g, guilds).records, [](Extremes& io, GuildRecord& r) { layout(io, r); });
    }
    worsenEntries<CharacterRecord>(dir / dataFileName(4), kFirstCharacterPosition, kCharacterSlotSize);
    worsenEntries<StoreEntry>(dir / dataFileName(6), kStoreFirstEntry, kStoreEntrySize);
    worsenEntries<ConfinementEntry>(dir / dataFileName(15), kConfinementFirstEntry, kConfinementEntrySize);
}

}  // namespace tavrel::sample
