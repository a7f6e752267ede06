#include "formats/store.h"

#include "formats/layout_map.h"

namespace tavrel {
namespace {

const EntryFile kStoreFile{"store", kStoreFirstEntry, kStoreEntrySize};

}  // namespace

ItemTable readStoreItemNames(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    ItemTable table;
    const ByteReader src(data);
    MapOffsets<2> offsets(RecordKind::Items, v, {"Name", "ItemNumber"});
    readRecordList(src, v, itemRecordList(v), fileName,
                   "the store holds " + std::to_string(kTableCapacity) + " items", table.warnings,
                   [&](std::size_t pos, std::int16_t length) -> std::string {
                       const std::size_t L = static_cast<std::size_t>(length);
                       const auto& o = offsets.at(L);
                       auto name = src.textAt(pos + o[0], L);
                       auto number = src.at<std::int16_t>(pos + o[1]);
                       if (!name || !number) return kRecordCutShort;
                       ItemRecord r;
                       r.RecordPosition = static_cast<std::int32_t>(pos);
                       r.NameLength = length;
                       r.Name = *name;
                       r.ItemNumber = *number;
                       table.records.push_back(std::move(r));
                       return {};
                   });
    return table;
}

Status ReadStoreItemNames(const std::filesystem::path& path, const GameVersion& v, ItemTable& out) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readStoreItemNames(data, v, fileName);
    });
}

StoreTable readStoreEntries(const Bytes& data, std::size_t entryCount, const std::string& fileName) {
    StoreTable table;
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
    if (e.UnalignedCount || e.GoodCount || e.NeutralCount || e.EvilCount) {
        e.ItemIndex = static_cast<std::int16_t>(k - 1);
        e.ItemNumber = itemNumber;
    } else {
        e.ItemIndex = 0;
        e.ItemNumber = 0;
    }
}

}  // namespace tavrel
