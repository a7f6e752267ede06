#include "formats/store.h"

namespace tavrel {

ItemTable readStoreItemNames(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    ItemTable table;
    const ByteReader src(data);
    std::size_t pos = itemStartPosition(v);
    while (pos <= data.size()) {
        if (table.records.size() == kTableCapacity) {
            auto next = src.at<std::int16_t>(pos);
            if (next && *next != 0)
                table.warnings.push_back({fileName, pos,
                                          "the store holds " + std::to_string(kTableCapacity) +
                                              " items; the records from here on are not read"});
            break;
        }
        std::int16_t length = 0;
        if (!readItemNameLength(src, v, pos, fileName, table.warnings, length)) break;
        const std::size_t L = static_cast<std::size_t>(length);
        auto name = src.textAt(pos + 2, L);
        auto number = src.at<std::int16_t>(pos + 2 + L);
        if (!name || !number) {
            table.warnings.push_back({fileName, pos, "the record is cut short by the end of the file; the list ends here"});
            break;
        }
        ItemRecord r;
        r.RecordPosition = static_cast<std::int32_t>(pos);
        r.NameLength = length;
        r.Name = *name;
        r.ItemNumber = *number;
        table.records.push_back(std::move(r));
        pos = nextItemPosition(v, pos, L);
    }
    return table;
}

Status ReadStoreItemNames(const std::filesystem::path& path, const GameVersion& v, ItemTable& out) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    out = readStoreItemNames(data, v, path.filename().string());
    return Status::success();
}

StoreTable readStoreEntries(const Bytes& data, std::size_t entryCount, const std::string& fileName) {
    StoreTable table;
    table.StoreEntryCount = entryCount;
    const ByteReader src(data);
    for (std::size_t k = 1; k <= entryCount && k <= kTableCapacity; ++k) {
        const std::size_t pos = kStoreFirstEntry + kStoreEntrySize * (k - 1);
        StoreEntry e;
        if (!readLayout(src, pos, e)) {
            table.warnings.push_back({fileName, pos,
                                      "the store file ends before entry " + std::to_string(k) + " of " +
                                          std::to_string(entryCount) + "; only " + std::to_string(k - 1) +
                                          " entries are read"});
            break;
        }
        table.entries.push_back(e);
    }
    return table;
}

Status ReadStoreEntries(const std::filesystem::path& path, std::size_t entryCount, StoreTable& out) {
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    out = readStoreEntries(data, entryCount, path.filename().string());
    return Status::success();
}

Status writeStoreEntries(Bytes& data, const StoreTable& table) {
    for (std::size_t k = 1; k <= table.entries.size(); ++k) {
        StoreEntry e = table.entries[k - 1];
        if (!writeLayout(data, kStoreFirstEntry + kStoreEntrySize * (k - 1), e))
            return Status::failure("Store entry " + std::to_string(k) + " lies beyond the end of the store file.");
    }
    return Status::success();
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
