/*
 * Reads and writes the race and guild tables of the guild and race file for either game. The
 * readers reset the table, check the version, then walk the records with readRecords: fixed slots
 * in Tavrel I, and in Tavrel II packed records whose length depends on the name, after tableCount
 * has checked the header count. Tavrel II guilds have no fixed start, so readGuilds steps over
 * every race to find them. The writers first use checkNames to confirm that each name still stands
 * at its RecordPosition. They then lay every record into a copy of the bytes and keep the copy
 * only when all records fit, so a failure changes nothing.
 */
#include "formats/guilds_races.h"

#include "formats/read_problems.h"

namespace tavrel {
namespace {

// Reads `count` records of type R starting at `pos`. Tavrel I (slotted): record
// n at pos + slot × (n − 1) and a name must leave room for the fields in the
// slot; Tavrel II (packed): each record is recordSize + L bytes. A record that
// cannot be read ends the list with a warning.
template <class R>
void readRecords(const ByteReader& in, const std::filesystem::path& path, const char* what, std::size_t pos,
                 std::size_t count, bool slotted, std::size_t stepOrSize, int maxNameLength,
                 std::vector<R>& out, ReadWarnings& warnings) {
    // n counts from 1 so that warnings name records the way the editor numbers them ("race 1").
    for (std::size_t n = 1; n <= count; ++n) {
        // Empty when the two bytes at pos lie past the end of the data.
        const auto length = in.at<std::int16_t>(pos);
        std::string problem;
        if (!length) problem = " lies past the end of the file";
        else if (*length < 0) problem = " has the negative name length " + std::to_string(*length);
        else if (slotted && *length > maxNameLength)
            problem = " has the name length " + std::to_string(*length) + ", more than its slot has room for (" +
                      std::to_string(maxNameLength) + ")";
        R r;
        if (problem.empty()) {
            r.RecordPosition = static_cast<std::int32_t>(pos);
            // The reader fills every field at its offset from pos; io.ok() turns false as soon as
            // any field runs past the end.
            LayoutReader io(in, pos);
            layout(io, r);
            if (!io.ok()) problem = " runs past the end of the file";
        }
        // One bad record ends the whole list. Records already read stay in out, and the later ones
        // are never read, so they are never written back either.
        if (!problem.empty()) {
            addWarning(warnings, path, pos, std::string(what) + " " + std::to_string(n) + problem +
                               "; the list ends before it.");
            return;
        }
        pos += slotted ? stepOrSize : stepOrSize + static_cast<std::size_t>(r.NameLength);
        // The record is moved only after its NameLength has been used for the step.
        out.push_back(std::move(r));
    }
}

// The Tavrel II count at `position`, or nothing (with a warning) when it cannot
// be used; a count above the table's size is cut to it.
std::optional<std::size_t> tableCount(const ByteReader& in, const std::filesystem::path& path, std::size_t position,
                                      const char* what, std::int16_t& countOut, ReadWarnings& warnings) {
    const auto count = in.at<std::int16_t>(position);
    if (!count) {
        addWarning(warnings, path, position, std::string("the file is too short to hold the ") + what +
                           " count; none were read.");
        return std::nullopt;
    }
    // The count is stored before the sign check, so the table keeps the file's value even when
    // nothing is read.
    countOut = *count;
    if (*count < 0) {
        addWarning(warnings, path, position, std::string("the ") + what + " count " + std::to_string(*count) +
                           " is negative; none were read.");
        return std::nullopt;
    }
    // A count of 25, for example, gives a warning and 20 records read, while countOut still holds
    // 25.
    if (static_cast<std::size_t>(*count) > kGuildRaceTableSize) {
        addWarning(warnings, path, position, std::string("the ") + what + " count " + std::to_string(*count) +
                           " is more than the " + std::to_string(kGuildRaceTableSize) +
                           " the editor holds; only the first " + std::to_string(kGuildRaceTableSize) +
                           " were read.");
        return kGuildRaceTableSize;
    }
    return static_cast<std::size_t>(*count);
}

// Every record must still stand where it was read, with the same name, since
// its fields' offsets follow from the name's length.
template <class R>
Status checkNames(const Bytes& data, const std::filesystem::path& path, const char* what, const std::vector<R>& records) {
    // Reads the bytes about to be written, not the bytes from the earlier read, because the data
    // may have changed in between.
    const ByteReader now(data);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const R& r = records[i];
        const auto pos = static_cast<std::size_t>(r.RecordPosition);
        const auto length = now.at<std::int16_t>(pos);
        // A negative NameLength is clamped to 0 so textAt asks for no bytes; the length comparison
        // below still catches the mismatch.
        const auto name = now.textAt(pos + 2, static_cast<std::size_t>(std::max<int>(r.NameLength, 0)));
        // The field offsets come from the name's length, so a changed length or name would put
        // every field in the wrong place. Any difference refuses the whole save.
        if (!length || *length != r.NameLength || r.Name.size() != static_cast<std::size_t>(r.NameLength) || !name ||
            *name != r.Name)
            return Status::failure("Cannot save " + path.string() + ": " + what + " " + std::to_string(i + 1) +
                                   " no longer matches the file at position " + std::to_string(pos) +
                                   " (the file changed since it was read, or the name was changed). "
                                   "Nothing was written.");
    }
    return Status::success();
}

template <class R>
Status writeRecords(Bytes& data, const std::filesystem::path& path, const char* what, const std::vector<R>& records) {
    if (Status s = checkNames(data, path, what, records); !s) return s;
    // Works on a copy, so a record that does not fit leaves data exactly as it was.
    Bytes out = data;
    for (const R& r0 : records) {
        // A mutable copy, because the layout functions take the record by non-const reference.
        R r = r0;
        if (!writeLayout(out, static_cast<std::size_t>(r.RecordPosition), r))
            return Status::failure("Cannot save " + path.string() + ": the " + what + " at position " +
                                   std::to_string(r.RecordPosition) +
                                   " runs past the end of the file. Nothing was written.");
    }
    // Reached only when every record was written.
    data = std::move(out);
    return Status::success();
}

}  // namespace

Status RaceFileReader(const std::filesystem::path& path, int gameVersion, RaceTable& table) {
    // Reset first, so a failed read leaves an empty table rather than stale records.
    table = RaceTable{};
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    return readRaces(data, gameVersion, table, path);
}

// Resets again, because this can be called on bytes directly without going through the file
// reader.
Status readRaces(const Bytes& data, int gameVersion, RaceTable& table, const std::filesystem::path& path) {
    table = RaceTable{};
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    const ByteReader in(data);
    if (gameVersion == 1) {
        table.RaceCount = static_cast<std::int16_t>(kRaceGameICount);
        // The name length limit of 192 keeps the fields after the name inside the 260-byte slot.
        readRecords(in, path, "race", kRaceGameIFirstPosition, kRaceGameICount, true, kGuildRaceSlotSize,
                    kRaceGameIMaxNameLength, table.records, table.warnings);
        return Status::success();
    }
    // tableCount sets RaceCount even when it returns nothing.
    if (auto n = tableCount(in, path, kRaceCountPosition, "race", table.RaceCount, table.warnings))
        readRecords(in, path, "race", kRaceGameIIFirstPosition, *n, false, kRaceGameIIRecordSize, 0, table.records,
                    table.warnings);
    return Status::success();
}

Status GuildFileReader(const std::filesystem::path& path, int gameVersion, GuildTable& table) {
    table = GuildTable{};
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    Bytes data;
    if (Status s = readWholeFile(path, data); !s) return s;
    return readGuilds(data, gameVersion, table, path);
}

Status readGuilds(const Bytes& data, int gameVersion, GuildTable& table, const std::filesystem::path& path) {
    table = GuildTable{};
    if (gameVersion != 1 && gameVersion != 2) return Status::failure(unknownGameVersion(gameVersion));
    const ByteReader in(data);
    if (gameVersion == 1) {
        // Fixed at 12, as for the races.
        table.GuildCount = static_cast<std::int16_t>(kGuildGameICount);
        readRecords(in, path, "guild", kGuildGameIFirstPosition, kGuildGameICount, true, kGuildRaceSlotSize,
                    kGuildGameIMaxNameLength, table.records, table.warnings);
        return Status::success();
    }
    const auto guilds = tableCount(in, path, kGuildCountPosition, "guild", table.GuildCount, table.warnings);
    // With no guilds there is nothing to find, so the races are not walked and no warning is
    // added.
    if (!guilds || *guilds == 0) return Status::success();
    // The guilds follow the last race: pass over every race the count names
    // (all of them, even beyond the race table's size) by its name length.
    const auto races = in.at<std::int16_t>(kRaceCountPosition);
    if (!races || *races < 0) {
        addWarning(table.warnings, path, kRaceCountPosition, "the race count is missing or negative, so the guilds cannot be found; none were read.");
        return Status::success();
    }
    std::size_t pos = kRaceGameIIFirstPosition;
    for (int n = 1; n <= *races; ++n) {
        const auto length = in.at<std::int16_t>(pos);
        // has() confirms that the whole record fits; a race with a 5-byte name needs 75 bytes from
        // pos.
        if (!length || *length < 0 || !in.has(pos, kRaceGameIIRecordSize + static_cast<std::size_t>(*length))) {
            addWarning(table.warnings, path, pos, "race " + std::to_string(n) +
                                     " cannot be passed over (its name length is negative or it runs past the end "
                                     "of the file), so the guilds cannot be found; none were read.");
            return Status::success();
        }
        pos += kRaceGameIIRecordSize + static_cast<std::size_t>(*length);
    }
    // pos is now just past the last race, where the first guild's NameLength stands.
    readRecords(in, path, "guild", pos, *guilds, false, kGuildGameIIRecordSize, 0, table.records, table.warnings);
    return Status::success();
}

Status RaceFileWriter(const std::filesystem::path& path, const RaceTable& table) {
    return patchFile(path, [&](Bytes& data) { return writeRecords(data, path, "race", table.records); });
}

Status GuildFileWriter(const std::filesystem::path& path, const GuildTable& table) {
    return patchFile(path, [&](Bytes& data) { return writeRecords(data, path, "guild", table.records); });
}

Status writeRaces(Bytes& data, const RaceTable& table, const std::filesystem::path& path) {
    return writeRecords(data, path, "race", table.records);
}

Status writeGuilds(Bytes& data, const GuildTable& table, const std::filesystem::path& path) {
    return writeRecords(data, path, "guild", table.records);
}

}  // namespace tavrel
