/*
 * Reads and writes the store entries of tdata6.tvl and the item names that size them. The
 * byte-level functions take the file's bytes and return a table with its warnings. The path-taking
 * wrappers load the file through readFileInto or patch it through patchFile. storeNormalise sets
 * an entry's item fields from its counts.
 */
#include "formats/store.h"

#include "formats/name_list.h"

namespace tavrel {
namespace {

// The entry layout shared by the reader and the writer, so both address the same bytes: the file's
// name in messages, the first entry's position and each entry's size.
const EntryFile kStoreFile{"store", kStoreFirstEntry, kStoreEntrySize};

}  // namespace

ItemTable readStoreItemNames(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    return readNamesAndNumbers<ItemTable>(data, v, fileName, RecordKind::Items, itemRecordList(v), "ItemNumber",
                                          &ItemRecord::ItemNumber,
                                          "the store holds " + std::to_string(kTableCapacity) + " items");
}

Status ReadStoreItemNames(const std::filesystem::path& path, const GameVersion& v, ItemTable& out) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readStoreItemNames(data, v, fileName);
    });
}

StoreTable readStoreEntries(const Bytes& data, std::size_t entryCount, const std::string& fileName) {
    StoreTable table;
    // Set from the request before readEntries runs, so it does not depend on how many entries the
    // file actually yields.
    table.StoreEntryCount = entryCount;
    readEntries(data, entryCount, kStoreFile, fileName, table.entries, table.warnings);
    return table;
}

Status ReadStoreEntries(const std::filesystem::path& path, std::size_t entryCount, StoreTable& out) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readStoreEntries(data, entryCount, fileName);
    });
}

Status writeStoreEntries(Bytes& data, const StoreTable& table) {
    return writeEntries(data, table.entries, kStoreFile);
}

Status WriteStoreEntries(const std::filesystem::path& path, const StoreTable& table) {
    return patchFile(path, [&](Bytes& data) { return writeStoreEntries(data, table); });
}

void storeNormalise(StoreEntry& e, std::size_t k, std::int16_t itemNumber) {
    // Any nonzero count marks the entry as holding stock. Example: k = 3 with GoodCount 2 and
    // itemNumber 57 gives ItemIndex 2 and ItemNumber 57; with all four counts at 0 both become 0.
    if (e.UnalignedCount || e.GoodCount || e.NeutralCount || e.EvilCount) {
        e.ItemIndex = static_cast<std::int16_t>(k - 1);
        e.ItemNumber = itemNumber;
    } else {
        e.ItemIndex = 0;
        e.ItemNumber = 0;
    }
}

}  // namespace tavrel
