/*
 * Reads and writes the item file's records for both games through the shared record-list walkers
 * and the layoutItem offsets. readItems fills whole records, then spreads the flag words into
 * per-flag values. writeItems packs those values back into the words before each record is laid
 * out again. Two lighter readers serve other editors: readCharacterItemNames takes a few fields at
 * offsets from MapOffsets, and readItemChoices walks the list itself, skipping the first record
 * and stopping under its own limits. Each file function wraps its byte function in readFileInto or
 * patchFile.
 */
#include "formats/items.h"

#include "formats/layout_map.h"

namespace tavrel {
namespace {

// Text naming the kTableCapacity limit, handed to readRecordList by both list readers.
std::string tableFull() { return "the table holds " + std::to_string(kTableCapacity) + " items"; }

}  // namespace

bool readItemNameLength(const ByteReader& src, const GameVersion& v, std::size_t pos, const std::string& fileName,
                        ReadWarnings& warnings, std::int16_t& length) {
    return readRecordNameLength(src, v, pos, kItemGameIMaxName, fileName, warnings, length);
}

void decodeItemFlags(ItemRecord& r, const GameVersion& v) {
    if (v.isGameI()) {
        const auto word = static_cast<std::uint16_t>(r.SpecialFlags);
        spreadFlags<float>(word, r.Specials.data(), 6);
        for (int i = 6; i < 13; ++i) r.Specials[i] = 0.0f;
    }
    // Guild bits 0..11 fill AllowedGuilds in both games; for example, GuildFlags 0x0005 marks
    // guilds 1 and 3.
    const auto guilds = static_cast<std::uint16_t>(r.GuildFlags);
    spreadFlags<std::int16_t>(guilds, r.AllowedGuilds.data(), 12);
}

void encodeItemFlags(ItemRecord& r, const GameVersion& v) {
    if (v.isGameI()) {
        // Keeps bits 6..15 as read and rebuilds bits 0..5: a word read as 0x0041 with Specials[0]
        // cleared becomes 0x0040.
        std::uint16_t word = static_cast<std::uint16_t>(r.SpecialFlags) & ~std::uint16_t(0x3F);
        for (int i = 0; i < 6; ++i)
            if (flagIsSet(r.Specials[i])) word |= std::uint16_t(1u << i);
        r.SpecialFlags = static_cast<std::int16_t>(word);
    }
    // Keeps bits 12..15. Only a value of exactly 1 sets a guild bit: 0xF001 with AllowedGuilds[0]
    // = 0 and [1] = 1 becomes 0xF002.
    std::uint16_t guilds = static_cast<std::uint16_t>(r.GuildFlags) & ~std::uint16_t(0x0FFF);
    for (int g = 0; g < 12; ++g)
        if (r.AllowedGuilds[g] == 1) guilds |= std::uint16_t(1u << g);
    r.GuildFlags = static_cast<std::int16_t>(guilds);
}

ItemTable readItems(const Bytes& data, const GameVersion& v, const std::string& fileName, const Progress& progress) {
    ItemTable table;
    // An unknown version gives an empty table with no warning.
    if (v.game != 1 && v.game != 2) return table;
    const ByteReader src(data);
    table.records.reserve(recordListCapacity(src, v, itemRecordList(v)));
    readRecordList(
        src, v, itemRecordList(v), fileName, tableFull(), table.warnings,
        [&](std::size_t pos, std::int16_t) -> std::string {
            // The record is filled in place and popped again if cut short, so the table holds only
            // complete records.
            ItemRecord& r = table.records.emplace_back();
            r.RecordPosition = static_cast<std::int32_t>(pos);
            LayoutReader io(src, pos);
            layoutItem(io, r, v);
            if (!io.ok()) {
                table.records.pop_back();
                return kRecordCutShort;
            }
            // Decoded only once the whole record, with both flag words, has been read.
            decodeItemFlags(r, v);
            return {};
        },
        progress);
    return table;
}

Status ItemFileReader(const std::filesystem::path& path, const GameVersion& v, ItemTable& out,
                      const Progress& progress) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readItems(data, v, fileName, progress);
    });
}

Status writeItems(Bytes& data, const GameVersion& v, const ItemTable& table, const Progress& progress) {
    return writeRecordList(
        data, table.records, "item",
        [&](LayoutWriter& io, ItemRecord& r) {
            // Must come before layoutItem, so that the hidden flag words written reflect the
            // edited 0/1 values.
            encodeItemFlags(r, v);
            layoutItem(io, r, v);
        },
        progress);
}

Status ItemFileWriter(const std::filesystem::path& path, const GameVersion& v, const ItemTable& table,
                      const Progress& progress) {
    return patchFile(path, [&](Bytes& data) { return writeItems(data, v, table, progress); });
}

ItemTable readCharacterItemNames(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    ItemTable table;
    const ByteReader src(data);
    // Offsets of the three fields for each name length, in the order named: o[0] Name, o[1]
    // ItemNumber, o[2] SpellQuantity.
    MapOffsets<3> offsets(RecordKind::Items, v, {"Name", "ItemNumber", "SpellQuantity"});
    readRecordList(src, v, itemRecordList(v), fileName, tableFull(), table.warnings,
                   [&](std::size_t pos, std::int16_t length) -> std::string {
                       const std::size_t L = static_cast<std::size_t>(length);
                       const auto& o = offsets.at(L);
                       auto name = src.textAt(pos + o[0], L);
                       auto number = src.at<std::int16_t>(pos + o[1]);
                       auto quantity = src.at<std::int16_t>(pos + o[2]);
                       // A field past the end ends the list, keeping the records read so far.
                       if (!name || !number || !quantity) return kRecordCutShort;
                       ItemRecord r;
                       r.RecordPosition = static_cast<std::int32_t>(pos);
                       r.NameLength = length;
                       r.Name = *name;
                       r.ItemNumber = *number;
                       r.SpellQuantity = *quantity;
                       table.records.push_back(std::move(r));
                       return {};
                   });
    return table;
}

Status ReadCharacterItemNames(const std::filesystem::path& path, const GameVersion& v, ItemTable& out) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readCharacterItemNames(data, v, fileName);
    });
}

ItemChoices readItemChoices(const Bytes& data, const GameVersion& v, const std::string& fileName) {
    ItemChoices out;
    const ByteReader src(data);
    std::size_t pos = 0, limit = 0;
    if (v.isGameI()) {
        // Skips the placeholder record: the list starts at 376 + 125 = 501.
        pos = kItemGameIStart + kItemGameIRecordSize;
        limit = 500;
    } else {
        const std::size_t first = itemStartPosition(v);
        // The count sits at 10 + the sub-version, so position 11 for sub-version 1.
        auto count = src.at<std::int16_t>(kItemGameIICountPosition + static_cast<std::size_t>(v.gameIIVersion));
        auto firstLength = src.at<std::int16_t>(first);
        if (!count || !firstLength) {
            out.warnings.push_back({fileName, 1, "the file is too short to hold its header and first record"});
            return out;
        }
        if (*firstLength < 0) {
            out.warnings.push_back({fileName, first, "negative name length " + std::to_string(*firstLength) +
                                                         " in the first record; no items are listed"});
            return out;
        }
        // For example, a first record at 14 with a 6-byte name gives pos = 14 + 296 + 6 = 316.
        pos = first + kItemGameIIRecordSize + static_cast<std::size_t>(*firstLength);
        // pos is the second record's NameLength, two bytes after its NameLengthCopy:
        // the first record, stepped over whole, ends at pos - 3.
        if (pos - 3 > data.size()) {
            out.warnings.push_back({fileName, first, kRecordCutShort});
            return out;
        }
        // A negative count warns, and the limit then becomes 0, so nothing is listed.
        if (*count < 0)
            out.warnings.push_back({fileName, kItemGameIICountPosition + static_cast<std::size_t>(v.gameIIVersion),
                                    "negative item count " + std::to_string(*count) + "; no items are listed"});
        limit = *count > 0 ? static_cast<std::size_t>(*count) : 0;
    }
    MapOffsets<2> offsets(RecordKind::Items, v, {"Name", "ItemNumber"});
    for (std::size_t n = 0; n < limit; ++n) {
        std::int16_t length = 0;
        // False ends the list; a NameLength of 0 ends it with no warning.
        if (!readItemNameLength(src, v, pos, fileName, out.warnings, length)) break;
        // A length above 50 ends the list silently, with no warning added.
        if (length > 50) break;  // the monster editor's own end of the list
        const std::size_t L = static_cast<std::size_t>(length);
        const auto& o = offsets.at(L);
        auto name = src.textAt(pos + o[0], L);
        auto number = src.at<std::int16_t>(pos + o[1]);
        if (!name || !number) {
            out.warnings.push_back({fileName, pos, kRecordCutShort});
            break;
        }
        out.entries.push_back({*name, *number});
        // Steps by the game's record size: 125 bytes in Tavrel I, and 296 + L in Tavrel II.
        pos = nextItemPosition(v, pos, L);
    }
    return out;
}

Status ReadItemChoices(const std::filesystem::path& path, const GameVersion& v, ItemChoices& out) {
    return readFileInto(path, out, [&](const Bytes& data, const std::string& fileName) {
        return readItemChoices(data, v, fileName);
    });
}

}  // namespace tavrel
