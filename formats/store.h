// The store file tdata6.tvl, the same in both game versions: a 48-byte header and
// one 16-byte entry per record of the item file, in the same order, from
// position 49. The store editor reads the item names first: their number is the
// number of entries it reads and writes.
#pragma once

#include "formats/bytes.h"
#include "formats/files.h"
#include "formats/items.h"
#include "formats/layout.h"
#include "formats/read_warning.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavrel {

inline constexpr std::size_t kStoreFirstEntry = 49;
inline constexpr std::size_t kStoreEntrySize = 16;

struct StoreEntry {
    std::int16_t ItemIndex = 0;   // item k's entry: k - 1 while it holds stock, else 0
    std::int16_t ItemNumber = 0;  // the item's ItemNumber while it holds stock, else 0
    std::int16_t UnalignedCount = 0;
    std::int16_t GoodCount = 0;
    std::int16_t NeutralCount = 0;
    std::int16_t EvilCount = 0;
    // Bytes 12..15 are left as they are.

    bool operator==(const StoreEntry&) const = default;
};

template <class IO>
void layout(IO& io, StoreEntry& e) {
    io.field("ItemIndex", 0, e.ItemIndex);
    io.field("ItemNumber", 2, e.ItemNumber);
    io.field("UnalignedCount", 4, e.UnalignedCount);
    io.field("GoodCount", 6, e.GoodCount);
    io.field("NeutralCount", 8, e.NeutralCount);
    io.field("EvilCount", 10, e.EvilCount);
}

struct StoreTable {
    std::size_t StoreEntryCount = 0;  // the number of item records read
    std::vector<StoreEntry> entries;  // index 1 is entries[0]; fewer when the store file is short
    ReadWarnings warnings;
    StoreEntry& at(std::size_t index) { return entries.at(index - 1); }
};

// The store editor's item names: NameLength, Name and ItemNumber of every record
// (the other fields stay 0), until a NameLength of 0, the end of the file, or
// 1000 records.
ItemTable readStoreItemNames(const Bytes& data, const GameVersion& v, const std::string& fileName = "tdata3.tvl");
Status ReadStoreItemNames(const std::filesystem::path& path, const GameVersion& v, ItemTable& out);

// Entries 1 to entryCount. A store file that ends before the last of them gives
// the entries it holds and a warning; the others are never written.
StoreTable readStoreEntries(const Bytes& data, std::size_t entryCount, const std::string& fileName = "tdata6.tvl");
Status ReadStoreEntries(const std::filesystem::path& path, std::size_t entryCount, StoreTable& out);
// Writes every entry of the table in place; the header and the entries after
// the table's keep their bytes.
Status writeStoreEntries(Bytes& data, const StoreTable& table);
Status WriteStoreEntries(const std::filesystem::path& path, const StoreTable& table);

// The store editor's rule for entry k after a pick or a stored count: an entry
// holding stock names its item (k - 1 and the item's number), an empty one is 0.
void storeNormalise(StoreEntry& e, std::size_t k, std::int16_t itemNumber);

}  // namespace tavrel
