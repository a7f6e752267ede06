/*
 * Reads and writes the spell file of both games, and lists its names alone. SpellFileReader and
 * readSpells clear the table and hand the bytes to readGameI, which walks fixed-size slots, or to
 * readGameII, which reads a count and then records whose size grows with the name. A record's
 * field offsets follow from its name length, so writeSpells first checks that every record still
 * matches the bytes at its RecordPosition, then writes all records into a copy and replaces the
 * data only when every write succeeds. readSpellNames walks the same file from its own start
 * position and keeps only the names.
 */
#include "formats/spells.h"

#include "formats/read_problems.h"

namespace tavrel {
namespace {

Status readGameI(const ByteReader& in, const std::filesystem::path& path, SpellTable& table,
                 const std::function<void(const std::string&)>& onName) {
    std::size_t pos = kSpellGameIFirstPosition;
    // The size guard keeps the unsigned subtraction from wrapping; the reserve is the whole slots
    // left plus one, capped at the maximum count.
    if (in.size() >= pos) table.records.reserve(std::min(kSpellGameIMaxSpells, (in.size() - pos) / kSpellGameISlotSize + 1));
    for (std::size_t n = 1; n <= kSpellGameIMaxSpells; ++n, pos += kSpellGameISlotSize) {
        const auto length = in.at<std::int16_t>(pos);
        // A length that is missing, below 1 or above the maximum ends the list without a warning.
        if (!length || *length < 1 || *length > kSpellGameIMaxNameLength) break;  // the game's own end marks
        SpellRecord& r = table.records.emplace_back();
        r.RecordPosition = static_cast<std::int32_t>(pos);
        LayoutReader io(in, pos);
        layoutSpellGameI(io, r);
        // A partly read record is dropped, so the table holds only complete records, and the list
        // stops there.
        if (!io.ok()) {
            table.records.pop_back();
            addWarning(table.warnings, path, pos, "spell " + std::to_string(n) +
                                     " runs past the end of the file; the list ends before it.");
            break;
        }
        // onName sees only records that stay in the table, in file order.
        if (onName) onName(table.records.back().Name);
    }
    table.SpellCount = static_cast<std::int16_t>(table.records.size());
    return Status::success();
}

// Problems with the count or a record become warnings with a success status, leaving the table
// empty or cut short.
Status readGameII(const ByteReader& in, const std::filesystem::path& path, SpellTable& table,
                  const std::function<void(const std::string&)>& onName) {
    const auto count = in.at<std::int16_t>(kSpellGameIICountPosition);
    if (!count) {
        addWarning(table.warnings, path, kSpellGameIICountPosition, "the file is too short to hold the spell count; no spells were read.");
        return Status::success();
    }
    // The file's count is kept as read, even when negative or too large, so writeSpells can tell
    // whether it was edited.
    table.SpellCount = *count;
    if (*count < 0) {
        addWarning(table.warnings, path, kSpellGameIICountPosition, "the spell count " +
                                 std::to_string(*count) + " is negative; no spells were read.");
        return Status::success();
    }
    std::size_t wanted = static_cast<std::size_t>(*count);
    if (wanted > kSpellTableSize) {
        addWarning(table.warnings, path, kSpellGameIICountPosition, "the spell count " +
                                 std::to_string(*count) + " is more than the " + std::to_string(kSpellTableSize) +
                                 " spells the editor holds; only the first " + std::to_string(kSpellTableSize) +
                                 " were read.");
        wanted = kSpellTableSize;
    }
    std::size_t pos = kSpellGameIIFirstPosition;
    if (in.size() >= pos) table.records.reserve(std::min(wanted, (in.size() - pos) / kSpellGameIIRecordSize + 1));
    for (std::size_t n = 1; n <= wanted; ++n) {
        const auto length = in.at<std::int16_t>(pos);
        std::string problem;
        // Unlike Tavrel I, a zero name length is accepted here.
        if (!length) problem = " lies past the end of the file";
        else if (*length < 0) problem = " has the negative name length " + std::to_string(*length);
        SpellRecord r;
        if (problem.empty()) {
            r.RecordPosition = static_cast<std::int32_t>(pos);
            LayoutReader io(in, pos);
            layoutSpellGameII(io, r);
            if (!io.ok()) problem = " runs past the end of the file";
        }
        if (!problem.empty()) {
            addWarning(table.warnings, path, pos, "spell " + std::to_string(n) + " of " +
                                     std::to_string(*count) + problem + "; the list ends before it.");
            break;
        }
        // The next record starts after the fixed part plus the name: with a name of 5 characters,
        // pos grows by kSpellGameIIRecordSize + 5. One bad record therefore hides every record
        // after it.
        pos += kSpellGameIIRecordSize + static_cast<std::size_t>(r.NameLength);
        table.records.push_back(std::move(r));
        if (onName) onName(table.records.back().Name);
    }
    return Status::success();
}

}  // namespace

std::string spellTypeLockedReason(int gameVersion, const SpellRecord& r) {
    if (gameVersion != 1 || r.NameLength <= kSpellGameISlotNameRoom) return {};
    return "This spell's name has " + std::to_string(r.NameLength) +
           " characters, so its spell type lies in the first bytes of the next spell's slot, where the game "
           "keeps that spell's name length. It is kept as read: changing it would damage the next spell.";
}

Status SpellFileReader(const std::filesystem::path& path, int gameVersion, SpellTable& table,
                       const std::function<void(const std::string&)>& onName) {
    // The table is cleared first, so any failure leaves it empty rather than stale.
    table = SpellTable{};
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    return readSpells(data, gameVersion, table, path, onName);
}

Status readSpells(const Bytes& data, int gameVersion, SpellTable& table, const std::filesystem::path& path,
                  const std::function<void(const std::string&)>& onName) {
    // Cleared here as well, because readSpells is also called directly on bytes already in memory.
    table = SpellTable{};
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    ByteReader in(data);
    return gameVersion == 1 ? readGameI(in, path, table, onName) : readGameII(in, path, table, onName);
}

Status SpellFileWriter(const std::filesystem::path& path, int gameVersion, const SpellTable& table) {
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    // The edit is done by writeSpells on the file's bytes, through patchFile.
    return patchFile(path, [&](Bytes& data) { return writeSpells(data, gameVersion, table, path); });
}

// Two passes: every check runs before anything is written, and data changes only at the end.
Status writeSpells(Bytes& data, int gameVersion, const SpellTable& table, const std::filesystem::path& path) {
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    {
        const ByteReader now(data);
        // Every record must still stand where it was read, with the same name:
        // its fields' offsets follow from the name's length.
        for (std::size_t i = 0; i < table.records.size(); ++i) {
            const SpellRecord& r = table.records[i];
            const auto pos = static_cast<std::size_t>(r.RecordPosition);
            const auto length = now.at<std::int16_t>(pos);
            // The max keeps a negative NameLength from turning into a huge size.
            const auto name = now.textAt(pos + 2, static_cast<std::size_t>(std::max<int>(r.NameLength, 0)));
            // The length in the file, the length of the record's name and the name bytes must all
            // agree with what was read.
            if (!length || *length != r.NameLength || r.Name.size() != static_cast<std::size_t>(r.NameLength) ||
                !name || *name != r.Name)
                return Status::failure("Cannot save " + path.string() + ": spell " + std::to_string(i + 1) +
                                       " no longer matches the file at position " + std::to_string(pos) +
                                       " (the file changed since it was read, or the name was changed). "
                                       "Nothing was written.");
            if (!spellTypeWritable(gameVersion, r)) {
                // The spell type lies 38 bytes past the record start plus the name length; when it
                // is not writable, the table's value must still equal the file's.
                const auto inFile = now.at<std::int16_t>(pos + 38 + static_cast<std::size_t>(r.NameLength));
                if (!inFile || *inFile != r.SpellType)
                    return Status::failure("Cannot save " + path.string() + ": the spell type of spell " +
                                           std::to_string(i + 1) + " cannot be changed. " +
                                           spellTypeLockedReason(gameVersion, r) + " Nothing was written.");
            }
        }
        if (gameVersion == 2) {
            const auto current = now.at<std::int16_t>(kSpellGameIICountPosition);
            if (!current)
                return Status::failure("Cannot save " + path.string() +
                                       ": the file is too short to hold the spell count. Nothing was written.");
            // An unchanged count passes even when out of range, for example a file count above the
            // records read; a changed count must lie in 0 to records.size().
            if (table.SpellCount != *current &&
                (table.SpellCount < 0 || static_cast<std::size_t>(table.SpellCount) > table.records.size()))
                return Status::failure("Cannot save " + path.string() + ": the spell count " +
                                       std::to_string(table.SpellCount) + " is outside 0 to the " +
                                       std::to_string(table.records.size()) +
                                       " spells read. Nothing was written.");
        }
    }
    {
        // Writing into a copy means a record that runs past the end fails the save with data
        // untouched.
        Bytes out = data;
        for (const SpellRecord& r0 : table.records) {
            // A non-const copy, because the layout functions take the record by reference.
            SpellRecord r = r0;
            ByteWriter w(out);
            LayoutWriter io(w, static_cast<std::size_t>(r.RecordPosition));
            if (gameVersion == 1) layoutSpellGameI(io, r);
            else layoutSpellGameII(io, r);
            if (!io.ok())
                return Status::failure("Cannot save " + path.string() + ": the spell at position " +
                                       std::to_string(r.RecordPosition) +
                                       " runs past the end of the file. Nothing was written.");
        }
        // Only Tavrel II stores a count; it is written last, after every record has been placed.
        if (gameVersion == 2) ByteWriter(out).put<std::int16_t>(kSpellGameIICountPosition, table.SpellCount);
        data = std::move(out);
        return Status::success();
    }
}

Status SpellNameReader(const std::filesystem::path& path, int gameVersion, SpellNames& out) {
    out = SpellNames{};
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    return readSpellNames(data, gameVersion, out, path);
}

// The names are read the way the item editor lists them, which item SpellNumbers count against.
Status readSpellNames(const Bytes& data, int gameVersion, SpellNames& out, const std::filesystem::path& path) {
    out = SpellNames{};
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    const ByteReader in(data);
    // The start differs from the spell reader's first record position.
    std::size_t pos = gameVersion == 1 ? kSpellNamesGameIStart : kSpellNamesGameIIStart;
    while (pos <= in.size()) {
        const auto length = in.at<std::int16_t>(pos);
        // A missing, zero or negative length ends the list quietly, as does one above 200 in
        // Tavrel I; Tavrel II has no upper limit.
        if (!length || *length <= 0 || (gameVersion == 1 && *length > 200)) break;
        const auto L = static_cast<std::size_t>(*length);
        const auto name = in.textAt(pos + 2, L);
        // Two more bytes must follow the name, or the name counts as running past the end.
        if (!name || !in.has(pos + 2 + L, 2)) {
            addWarning(out.warnings, path, pos, "spell name " + std::to_string(out.names.size() + 1) +
                                   " runs past the end of the file; the list ends before it.");
            break;
        }
        out.names.push_back(*name);
        pos += gameVersion == 1 ? kSpellGameISlotSize : kSpellGameIIRecordSize + L;
    }
    return Status::success();
}

}  // namespace tavrel
