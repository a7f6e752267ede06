#include "formats/customiser.h"

#include "formats/file_set.h"
#include "formats/items.h"
#include "formats/layout_map.h"
#include "formats/monsters.h"
#include "formats/read_problems.h"
#include "formats/spells.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace tavrel {
namespace {

// A shape from the record's map: the middle runs from the end of the name to
// the record's end (Tavrel I, with the name at its full room) or to the
// DescriptionNumber (Tavrel II), and the tail from there to the record's end.
// `gameIStart` and `gameIIStart` are the first record's NameLength.
NameFileShape shapeFromMaps(const char* kind, const char* record, RecordKind recordKind, int descriptionFile,
                            std::size_t gameIStart, std::size_t gameIMaxName, std::size_t gameIIStart,
                            bool gameIIVersionShifts) {
    const RecordKindInfo& info = recordKindInfo(recordKind);
    // The Tavrel II map is built with a zero-length name, so its Name offset is also where the
    // name ends, and the middle is measured from there.
    const LayoutMap one = recordMap(recordKind, GameVersion{1, 0}, gameIMaxName);
    const LayoutMap two = recordMap(recordKind, GameVersion{2, 0}, 0);
    const std::size_t nameEndI = one.offsetOf("Name") + gameIMaxName;
    const std::size_t nameEndII = two.offsetOf("Name");
    const MapField* description = two.find("DescriptionNumber");
    if (!description || nameEndI > one.recordSize) throw std::logic_error("a record map without its name's room");
    NameFileShape s{};
    s.kind = kind;
    s.record = record;
    s.fileNumber = info.fileNumber;
    s.descriptionFile = descriptionFile;
    // gameIStart is 1-based, so gameIStart - 1 bytes precede the first record. With a base of 0, a
    // first NameLength at 481 gives a 480-byte header.
    s.gameIHeader = gameIStart - 1 - one.base;
    s.gameIRecord = one.recordSize;
    // Measured with the name at its full room. A shorter name moves the middle forward, and the
    // bytes freed at the record's end become the padding kept in TailBytes.
    s.gameIMiddle = one.recordSize - nameEndI;
    s.gameIMaxName = static_cast<int>(gameIMaxName);
    s.gameIIHeader = gameIIStart - 1 - two.base;
    s.gameIIVersionShifts = gameIIVersionShifts;
    // The middle runs from the name's end up to DescriptionNumber; the tail runs from the end of
    // DescriptionNumber to the end of the record.
    s.gameIIMiddle = description->offset - nameEndII;
    s.gameIITail = two.recordSize - description->end();
    return s;
}

// Built once on first use and indexed by the NameFileKind value, so the array must list Monsters,
// Items and Spells in the enum's order.
const std::array<NameFileShape, 3>& shapes() {
    static const std::array<NameFileShape, 3> made{{
        shapeFromMaps("monsters", "monster", RecordKind::Monsters, 19, kMonsterGameIStart, kMonsterGameIMaxName,
                      kMonsterGameIIStart, true),
        shapeFromMaps("items", "item", RecordKind::Items, 20, kItemGameIStart, kItemGameIMaxName, kItemGameIIStart,
                      true),
        // The customiser's spell list starts two slots before the spell editor's,
        // and a name must leave the whole record in its slot.
        shapeFromMaps("spells", "spell", RecordKind::Spells, 31, kSpellNamesGameIStart,
                      static_cast<std::size_t>(kSpellGameISlotNameRoom), kSpellGameIIFirstPosition, false),
    }};
    return made;
}

std::size_t gameIIHeaderSize(const NameFileShape& s, int gameIIVersion) {
    // For files whose header shifts, version 1 adds one byte; a gameIIHeader of 11 becomes 12.
    // Spell headers never shift.
    return s.gameIIHeader + (s.gameIIVersionShifts ? static_cast<std::size_t>(gameIIVersion) : 0);
}

Bytes slice(const ByteReader& in, std::size_t pos, std::size_t n) {
    // pos is 1-based, so slice(in, 1, 4) copies the first four bytes. The range must lie inside
    // the data, and each caller checks it with has() or the size first.
    const auto d = in.data().subspan(pos - 1, n);
    return Bytes(d.begin(), d.end());
}

Bytes rest(const ByteReader& in, std::size_t pos) {
    // One past the end gives an empty result. For 10 bytes, rest(in, 8) copies 10 - 7 = 3 bytes.
    if (pos > in.size()) return {};
    return slice(in, pos, in.size() - (pos - 1));
}

std::string recordLabel(const NameTable& t, std::size_t index) {
    return std::string(nameFileShape(t.kind).record) + " " + std::to_string(index);
}

// The header of `size` bytes; false, with a warning and the whole file kept as
// trailing bytes, when the file is shorter.
bool readHeader(const ByteReader& in, const std::filesystem::path& path, NameTable& t, std::size_t size) {
    if (!in.has(1, size)) {
        addWarning(t.warnings, path, 1, "the file is shorter than its " + std::to_string(size) +
                                            "-byte header; no " + nameFileShape(t.kind).kind + " were read.");
        // With no header read, the whole file becomes trailing bytes. A Tavrel II save then writes
        // the empty header, no records and those bytes, which is the file unchanged.
        t.TrailingBytes = rest(in, 1);
        return false;
    }
    t.Header = slice(in, 1, size);
    return true;
}

// `record` ("monster 3", "item 2 of 9") is the one the list ends before.
void listEndsBefore(NameTable& t, const std::filesystem::path& path, std::size_t pos, const std::string& record,
                    const std::string& problem) {
    addWarning(t.warnings, path, pos,
               record + problem + "; the list ends before it, and the rest of the file is kept as it is.");
}

// The entry whose name (of `length` bytes) starts at nameAt, with its middle
// bytes right after the name; the caller adds the rest.
NameEntry readEntry(const ByteReader& in, std::size_t pos, std::int16_t lengthCopy, std::int16_t length,
                    std::size_t nameAt, std::size_t middleSize) {
    // The caller has already checked that the length is not negative and that the name and middle
    // lie inside the data, so textAt is dereferenced without a test.
    const auto L = static_cast<std::size_t>(length);
    NameEntry e;
    e.RecordPosition = static_cast<std::int32_t>(pos);
    e.NameLengthCopy = lengthCopy;
    e.NameLength = length;
    e.Name = *in.textAt(nameAt, L);
    // ReadName lets the checks and both writers tell an untouched record from a renamed one.
    e.ReadName = e.Name;
    e.MiddleBytes = slice(in, nameAt + L, middleSize);
    return e;
}

void readGameI(const ByteReader& in, const std::filesystem::path& path, NameTable& t) {
    const NameFileShape& s = nameFileShape(t.kind);
    if (!readHeader(in, path, t, s.gameIHeader)) return;
    // pos is the 1-based position of the current record's NameLength and advances a whole record
    // each time round.
    std::size_t pos = s.gameIHeader + 1;
    // The capacity is only an estimate: the records the remaining bytes could hold plus one,
    // capped at the table size. readHeader has already ensured the size is at least the header, so
    // the subtraction cannot wrap.
    t.entries.reserve(std::min(kNameTableSize, (in.size() - s.gameIHeader) / s.gameIRecord + 1));
    for (std::size_t n = 1;; ++n, pos += s.gameIRecord) {
        const auto length = in.at<std::int16_t>(pos);
        if (!length || *length == 0) break;  // the end of the file or the game's end mark
        std::string problem;
        // The checks run in this order, so a bad length is reported before a short record. Records
        // 1 to 1000 are read, and record 1001 ends the list.
        if (*length < 0) problem = " has the negative name length " + std::to_string(*length);
        else if (*length > s.gameIMaxName)
            problem = " has the name length " + std::to_string(*length) + ", more than its record has room for (" +
                      std::to_string(s.gameIMaxName) + ")";
        else if (!in.has(pos, s.gameIRecord)) problem = " runs past the end of the file";
        else if (n > kNameTableSize)
            problem = " is beyond the " + std::to_string(kNameTableSize) + " records the customiser holds";
        // Breaking here leaves pos on the refused record, so it and everything after it become
        // trailing bytes.
        if (!problem.empty()) {
            listEndsBefore(t, path, pos, std::string(s.record) + " " + std::to_string(n), problem);
            break;
        }
        const auto L = static_cast<std::size_t>(*length);
        NameEntry e = readEntry(in, pos, *length, *length, pos + 2, s.gameIMiddle);
        // The padding is whatever remains of the record after the length, the name and the middle.
        // With a 160-byte record and a 134-byte middle, a 3-byte name leaves 160 - 2 - 3 - 134 =
        // 21 bytes.
        e.TailBytes = slice(in, pos + 2 + L + s.gameIMiddle, s.gameIRecord - 2 - L - s.gameIMiddle);
        t.entries.push_back(std::move(e));
    }
    // The trailing bytes start at the end-mark record, the refused record, or the end of the file.
    t.TrailingBytes = rest(in, pos);
}

void readGameII(const ByteReader& in, const std::filesystem::path& path, NameTable& t) {
    const NameFileShape& s = nameFileShape(t.kind);
    const std::size_t header = gameIIHeaderSize(s, t.gameIIVersion);
    if (!readHeader(in, path, t, header)) return;
    // The record count is the int16 in the header's last two bytes, which start at position header
    // - 1.
    t.Count = *in.at<std::int16_t>(header - 1);
    std::size_t pos = header + 1;
    // A negative count leaves wanted at 0, so no record is read and all bytes after the header
    // become trailing bytes.
    std::size_t wanted = 0;
    if (t.Count < 0) {
        addWarning(t.warnings, path, header - 1, "the record count " + std::to_string(t.Count) +
                             " is negative; no " + s.kind + " were read.");
    } else if (static_cast<std::size_t>(t.Count) > kNameTableSize) {
        addWarning(t.warnings, path, header - 1, "the record count " + std::to_string(t.Count) +
                             " is more than the " + std::to_string(kNameTableSize) +
                             " the customiser holds; only the first " + std::to_string(kNameTableSize) +
                             " were read, and the rest of the file is kept as it is.");
        wanted = kNameTableSize;
    } else {
        wanted = static_cast<std::size_t>(t.Count);
    }
    // A record is two length fields, the middle, DescriptionNumber and the tail, plus the name.
    // With a middle of 20 and a tail of 30 the fixed part is 56, and a 5-byte name puts the next
    // record 61 bytes on.
    const std::size_t fixed = 4 + s.gameIIMiddle + 2 + s.gameIITail;
    t.entries.reserve(std::min(wanted, (in.size() - header) / fixed + 1));
    for (std::size_t n = 1; n <= wanted; ++n) {
        const auto copy = in.at<std::int16_t>(pos);
        const auto length = in.at<std::int16_t>(pos + 2);
        std::string problem;
        // An empty result from at() means a length field lies outside the data.
        if (!copy || !length) problem = " lies past the end of the file";
        else if (*length < 0) problem = " has the negative name length " + std::to_string(*length);
        else if (!in.has(pos, fixed + static_cast<std::size_t>(*length))) problem = " runs past the end of the file";
        if (!problem.empty()) {
            listEndsBefore(t, path, pos,
                           std::string(s.record) + " " + std::to_string(n) + " of " + std::to_string(t.Count), problem);
            break;
        }
        const auto L = static_cast<std::size_t>(*length);
        NameEntry e = readEntry(in, pos, *copy, *length, pos + 4, s.gameIIMiddle);
        // DescriptionNumber follows the name and the middle; the tail starts two bytes later.
        e.DescriptionNumber = *in.at<std::int16_t>(pos + 4 + L + s.gameIIMiddle);
        e.TailBytes = slice(in, pos + 6 + L + s.gameIIMiddle, s.gameIITail);
        t.entries.push_back(std::move(e));
        pos += fixed + L;
    }
    // Records past the 1000 read, and any after a refused record, stay as trailing bytes. Because
    // the header's count is written back unchanged, the file keeps its record count.
    t.TrailingBytes = rest(in, pos);
}

Status checkName(const NameTable& t, std::size_t index, const std::string& name) {
    const NameFileShape& s = nameFileShape(t.kind);
    const std::size_t limit = t.gameVersion == 1 ? static_cast<std::size_t>(s.gameIMaxName)
                                                 : static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());
    if (name.empty())
        return Status::failure("The name of " + recordLabel(t, index) +
                               " cannot be empty: the game would take it for the end of its list and lose every "
                               "later " + s.record + ".");
    if (name.size() > limit)
        return Status::failure("The name of " + recordLabel(t, index) + " has " + std::to_string(name.size()) +
                               " characters; " + (s.record[0] == 'i' ? "an " : "a ") + s.record + " name holds at most " + std::to_string(limit) + ".");
    return Status::success();
}

Status buildGameII(const NameTable& t, Bytes& out) {
    const NameFileShape& s = nameFileShape(t.kind);
    // The header is copied as read, so the record count it holds is written back unchanged.
    Bytes data = t.Header;
    // put16 appends a value as two little-endian bytes.
    auto put16 = [&](std::int16_t v) {
        std::uint8_t b[2];
        encodeLE<std::int16_t>(v, b);
        data.insert(data.end(), b, b + 2);
    };
    for (const NameEntry& e : t.entries) {
        // A middle or tail of the wrong size would shift every later record, so the build stops
        // with an error instead.
        if (e.MiddleBytes.size() != s.gameIIMiddle || e.TailBytes.size() != s.gameIITail)
            return Status::failure("Internal error: a " + std::string(s.record) + " record is not whole.");
        // An unchanged name writes back its copy field as read; a renamed one gets the new length
        // in both fields. A record read as 7, 5 stays 7, 5, while renaming it to "Troll" writes 5,
        // 5.
        put16(e.Name == e.ReadName ? e.NameLengthCopy : e.NameLength);
        put16(e.NameLength);
        data.insert(data.end(), e.Name.begin(), e.Name.end());
        data.insert(data.end(), e.MiddleBytes.begin(), e.MiddleBytes.end());
        put16(e.DescriptionNumber);
        data.insert(data.end(), e.TailBytes.begin(), e.TailBytes.end());
    }
    // The trailing bytes follow the last record, so a longer or shorter name moves them along.
    data.insert(data.end(), t.TrailingBytes.begin(), t.TrailingBytes.end());
    out = std::move(data);
    return Status::success();
}

// Writes every record of a Tavrel I file into `data` (the file as it is now) in
// place: each keeps its length, the fixed part follows the name and blanks fill
// the rest; the header and every byte after the records stay as they are.
Status patchGameI(Bytes& data, const std::filesystem::path& path, const NameTable& t) {
    const NameFileShape& s = nameFileShape(t.kind);
    ByteWriter w(data);
    for (std::size_t i = 0; i < t.entries.size(); ++i) {
        const NameEntry& e = t.entries[i];
        // Each record is rewritten at the position it was read from, so the file must still reach
        // that far; the check below refuses a file that has since shrunk.
        const auto pos = static_cast<std::size_t>(e.RecordPosition);
        const std::size_t L = e.Name.size();
        if (e.MiddleBytes.size() != s.gameIMiddle || !w.has(pos, s.gameIRecord))
            return Status::failure("Cannot save " + path.string() + ": " + recordLabel(t, i + 1) +
                                   " no longer fits the file. Nothing was written.");
        // An unchanged name has its original length, so its padding as read fits exactly. A
        // renamed one is padded with spaces: with a 160-byte record and a 134-byte middle, a
        // 10-byte name gets 14 spaces.
        std::string padding = e.Name == e.ReadName ? std::string(e.TailBytes.begin(), e.TailBytes.end())
                                                   : std::string(s.gameIRecord - 2 - s.gameIMiddle - L, ' ');
        // The written length is the name's actual size; checkNameTable has already required
        // NameLength to match it.
        w.put<std::int16_t>(pos, static_cast<std::int16_t>(L));
        w.putText(pos + 2, e.Name);
        w.putText(pos + 2 + L, std::string(e.MiddleBytes.begin(), e.MiddleBytes.end()));
        w.putText(pos + 2 + L + s.gameIMiddle, padding);
    }
    return Status::success();
}

}  // namespace

const NameFileShape& nameFileShape(NameFileKind kind) { return shapes()[static_cast<std::size_t>(kind)]; }

Status readNameFile(const std::filesystem::path& path, NameFileKind kind, int gameVersion, int gameIIVersion,
                    NameTable& table) {
    // The table is reset and stamped with kind and versions before validation, so a failed read
    // leaves an empty table that still says what was asked for.
    table = NameTable{};
    table.kind = kind;
    table.gameVersion = gameVersion;
    table.gameIIVersion = gameIIVersion;
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    if (gameVersion == 2 && gameIIVersion != 0 && gameIIVersion != 1)
        return Status::failure("Unknown Tavrel II version " + std::to_string(gameIIVersion) + ": choose 0 or 1.");
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    // readNameData resets the table and checks the versions again because it can also be called
    // directly on bytes.
    return readNameData(data, kind, gameVersion, gameIIVersion, table, path);
}

Status readNameData(const Bytes& data, NameFileKind kind, int gameVersion, int gameIIVersion, NameTable& table,
                    const std::filesystem::path& path) {
    table = NameTable{};
    table.kind = kind;
    table.gameVersion = gameVersion;
    table.gameIIVersion = gameIIVersion;
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    if (gameVersion == 2 && gameIIVersion != 0 && gameIIVersion != 1)
        return Status::failure("Unknown Tavrel II version " + std::to_string(gameIIVersion) + ": choose 0 or 1.");
    const ByteReader in(data);
    if (gameVersion == 1) readGameI(in, path, table);
    else readGameII(in, path, table);
    // Problems inside the data end up only in table.warnings; the read itself succeeds.
    return Status::success();
}

Status renameEntry(NameTable& table, std::size_t index, const std::string& name) {
    // index is 1-based, so 0 and anything past the last entry are refused before the name is
    // checked.
    if (index < 1 || index > table.entries.size())
        return Status::failure("There is no " + recordLabel(table, index) + ": the file holds " +
                               std::to_string(table.entries.size()) + ".");
    if (Status s = checkName(table, index, name); !s) return s;
    NameEntry& e = table.entries[index - 1];
    e.Name = name;
    // The narrowing cast is safe because checkName caps the size at the int16 maximum.
    e.NameLength = static_cast<std::int16_t>(name.size());
    return Status::success();
}

Status checkNameTable(const NameTable& table) {
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const NameEntry& e = table.entries[i];
        // A name written back as it was read changes nothing in the file, even an
        // empty one in a Tavrel II file; only a changed name must be a sound one.
        if (e.Name != e.ReadName)
            if (Status s = checkName(table, i + 1, e.Name); !s) return s;
        // This catches an entry whose Name was changed without updating NameLength, which
        // renameEntry never produces.
        if (static_cast<std::size_t>(e.NameLength) != e.Name.size())
            return Status::failure("The name of " + recordLabel(table, i + 1) + " has " +
                                   std::to_string(e.Name.size()) + " characters but its length says " +
                                   std::to_string(e.NameLength) + ".");
    }
    return Status::success();
}

Status saveNameFile(const std::filesystem::path& path, const NameTable& table) {
    // Tavrel I patches the file as it is now; Tavrel II builds it anew.
    Bytes data;
    if (table.gameVersion == 1)
        if (Status s = readWholeFile(path, data); !s) return s;
    if (Status s = buildNameFile(table, data, path); !s) return s;
    return writeWholeFile(path, data);
}

Status buildNameFile(const NameTable& table, Bytes& data, const std::filesystem::path& path) {
    if (Status s = checkNameTable(table); !s)
        return Status::failure("Cannot save " + path.string() + ": " + s.message + " Nothing was written.");
    if (table.gameVersion == 1) {
        // Patching works on a copy, so if patchGameI stops part-way, the caller's data is left
        // untouched.
        Bytes out = data;
        if (Status s = patchGameI(out, path, table); !s) return s;
        data = std::move(out);
        return Status::success();
    }
    if (table.gameVersion != 2) return Status::failure(unknownGameVersion(table.gameVersion));
    Bytes out;
    if (Status s = buildGameII(table, out); !s) return s;
    data = std::move(out);
    return Status::success();
}

NameTable& CustomiserData::names(NameFileKind kind) {
    // Any kind other than Monsters and Items selects the spell table; descriptions() below chooses
    // the same way.
    return kind == NameFileKind::Monsters ? monsters : kind == NameFileKind::Items ? items : spells;
}
const NameTable& CustomiserData::names(NameFileKind kind) const {
    return kind == NameFileKind::Monsters ? monsters : kind == NameFileKind::Items ? items : spells;
}
DescriptionTable& CustomiserData::descriptions(NameFileKind kind) {
    return kind == NameFileKind::Monsters ? monsterDescriptions
           : kind == NameFileKind::Items  ? itemDescriptions
                                          : spellDescriptions;
}
const DescriptionTable& CustomiserData::descriptions(NameFileKind kind) const {
    return kind == NameFileKind::Monsters ? monsterDescriptions
           : kind == NameFileKind::Items  ? itemDescriptions
                                          : spellDescriptions;
}

ReadWarnings CustomiserData::warnings() const {
    ReadWarnings all;
    // Warnings are collected as monsters, items, spells, then their descriptions, matching the
    // order loadCustomiser reads them.
    for (const auto* w : {&monsters.warnings, &items.warnings, &spells.warnings, &monsterDescriptions.warnings,
                          &itemDescriptions.warnings, &spellDescriptions.warnings})
        all.insert(all.end(), w->begin(), w->end());
    return all;
}

// kKinds follows the enum's order, so casting each kind gives its index into the paths array.
constexpr std::array<NameFileKind, 3> kKinds{NameFileKind::Monsters, NameFileKind::Items, NameFileKind::Spells};

Status loadCustomiser(const std::filesystem::path& dir, int gameVersion, int gameIIVersion, CustomiserData& data,
                      const Progress& progress) {
    data = CustomiserData{};
    data.gameVersion = gameVersion;
    data.gameIIVersion = gameIIVersion;
    std::array<std::filesystem::path, 3> paths;
    std::size_t total = 0;
    for (NameFileKind kind : kKinds) {
        paths[static_cast<std::size_t>(kind)] = dataFilePath(dir, dataFileName(nameFileShape(kind).fileNumber));
        std::error_code ec;
        const auto size = std::filesystem::file_size(paths[static_cast<std::size_t>(kind)], ec);
        // A file whose size cannot be read adds nothing to the total; reading it below then
        // reports the failure.
        if (!ec) total += static_cast<std::size_t>(size);
    }
    std::size_t done = 0;
    for (NameFileKind kind : kKinds) {
        const std::filesystem::path& p = paths[static_cast<std::size_t>(kind)];
        if (Status st = readNameFile(p, kind, gameVersion, gameIIVersion, data.names(kind)); !st) return st;
        std::error_code ec;
        const auto size = std::filesystem::file_size(p, ec);
        if (!ec) done += static_cast<std::size_t>(size);
        // The min keeps the reported progress from passing the total if a file grew between the
        // two size queries.
        if (progress) progress(std::min(done, total), total);
    }
    if (gameVersion != 2) return Status::success();
    for (NameFileKind kind : kKinds) {
        const NameFileShape& s = nameFileShape(kind);
        if (Status st = DescriptionFileReader(dataFilePath(dir, dataFileName(s.descriptionFile)), data.descriptions(kind));
            !st)
            return st;
    }
    return Status::success();
}

const DescriptionEntry* entryDescription(const CustomiserData& data, NameFileKind kind, std::size_t index) {
    const NameTable& t = data.names(kind);
    // Returns nothing for Tavrel I, an index outside 1 to the entry count, the default
    // DescriptionNumber of -1, or a number past the end of the table. DescriptionNumber counts
    // from 0.
    if (data.gameVersion != 2 || index < 1 || index > t.entries.size()) return nullptr;
    const int d = t.entries[index - 1].DescriptionNumber;
    const DescriptionTable& table = data.descriptions(kind);
    if (d < 0 || static_cast<std::size_t>(d) >= table.entries.size()) return nullptr;
    return &table.entries[static_cast<std::size_t>(d)];
}

Status setEntryDescription(CustomiserData& data, NameFileKind kind, std::size_t index, std::string text) {
    const NameTable& t = data.names(kind);
    const NameFileShape& s = nameFileShape(kind);
    if (index < 1 || index > t.entries.size())
        return Status::failure("There is no " + recordLabel(t, index) + ": the file holds " +
                               std::to_string(t.entries.size()) + ".");
    if (data.gameVersion != 2) return Status::failure("Tavrel I has no descriptions.");
    DescriptionTable& table = data.descriptions(kind);
    // An incomplete description file is never rebuilt on save, so an edit to it would be lost; it
    // is refused here instead.
    if (!table.complete)
        return Status::failure(dataFileName(s.descriptionFile) +
                               " could not be read whole, so its descriptions cannot be changed.");
    const int d = t.entries[index - 1].DescriptionNumber;
    if (d < 0 || static_cast<std::size_t>(d) >= table.entries.size())
        return Status::failure(recordLabel(t, index) + " has no description (its description number is " +
                               std::to_string(d) + ").");
    if (text.size() > kDescriptionMaxLength)
        return Status::failure("A description holds at most " + std::to_string(kDescriptionMaxLength) +
                               " characters; this one has " + std::to_string(text.size()) + ".");
    setDescriptionText(table.entries[static_cast<std::size_t>(d)], std::move(text));
    return Status::success();
}

Status saveCustomiser(const std::filesystem::path& dir, const CustomiserData& data) {
    // Every new content is made before the first file is touched, so a refused
    // name writes nothing; then all files are replaced together.
    std::vector<FileContent> contents;
    for (NameFileKind kind : kKinds) {
        const NameTable& t = data.names(kind);
        const std::filesystem::path p = dataFilePath(dir, dataFileName(nameFileShape(kind).fileNumber));
        // A table read for another game version would be built in the wrong layout, so the save
        // stops before anything is written.
        if (t.gameVersion != data.gameVersion)
            return Status::failure("Internal error: " + p.filename().string() + " was read for another game version.");
        FileContent c{p, {}};
        // Tavrel I patches each file as it is now; Tavrel II builds it anew.
        if (t.gameVersion == 1)
            if (Status s = readWholeFile(p, c.data); !s) return Status::failure("Nothing was saved. " + s.message);
        if (Status s = buildNameFile(t, c.data, p); !s) return Status::failure("Nothing was saved. " + s.message);
        contents.push_back(std::move(c));
    }
    if (data.gameVersion == 2) {
        for (NameFileKind kind : kKinds) {
            // A description file that could not be read whole is left as it is:
            // its texts could not be changed.
            if (!data.descriptions(kind).complete) continue;
            const std::string file = dataFileName(nameFileShape(kind).descriptionFile);
            FileContent c{dataFilePath(dir, file), {}};
            if (Status s = buildDescriptionFile(data.descriptions(kind), c.data, file); !s)
                return Status::failure("Nothing was saved. " + s.message);
            contents.push_back(std::move(c));
        }
    }
    // Nothing has been written before this point; every built content is handed over in one call.
    return writeFilesTogether(contents);
}

}  // namespace tavrel
