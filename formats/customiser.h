// The customiser's view of the monster, item and spell files (tdata5.tvl,
// tdata3.tvl, tdata2.tvl): each record split into its name and the bytes around
// it, kept exactly as read, so names can change length.
//
// Tavrel I records have a fixed length (160, 125, 75 bytes after a header of 480,
// 375, 150 bytes): NameLength, Name, the fixed part, then padding up to the
// record's room for a name (24, 37, 35). Tavrel II records are packed after a
// header (11 + GameIIVersion bytes, 9 for spells) whose last two bytes hold the
// record count: NameLengthCopy, NameLength, Name, the bytes up to
// DescriptionNumber, DescriptionNumber, the rest of the record.
//
// Saving: Tavrel I writes every record in place, keeping each record's length.
// Tavrel II rewrites the whole file: header, records, then the bytes that followed
// the last record as read, so a shorter name leaves nothing stale behind and a
// longer one pushes everything after it along.
#pragma once

#include "formats/bytes.h"
#include "formats/descriptions.h"
#include "formats/files.h"
#include "formats/read_warning.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

enum class NameFileKind { Monsters, Items, Spells };

struct NameFileShape {
    const char* kind;      // "monsters", "items", "spells"
    const char* record;    // "monster", "item", "spell"
    int fileNumber;        // tdataN.tvl
    int descriptionFile;   // tdataN.tvl of the matching descriptions (Tavrel II)
    std::size_t gameIHeader, gameIRecord, gameIMiddle;
    int gameIMaxName;
    std::size_t gameIIHeader;  // before GameIIVersion is added
    bool gameIIVersionShifts;  // whether GameIIVersion adds a header byte
    std::size_t gameIIMiddle, gameIITail;
};
const NameFileShape& nameFileShape(NameFileKind kind);

struct NameEntry {
    std::int32_t RecordPosition = 0;  // memory only: where the record started when read
    std::int16_t NameLengthCopy = 0;  // Tavrel II: the second length field as read
    std::int16_t NameLength = 0;
    std::string Name;  // raw 8-bit bytes
    Bytes MiddleBytes;
    std::int16_t DescriptionNumber = -1;  // Tavrel I: always -1
    Bytes TailBytes;  // Tavrel II: after DescriptionNumber; Tavrel I: the padding as read
    std::string ReadName;  // the name as read: an unchanged record is written back byte for byte

    bool operator==(const NameEntry&) const = default;
};

inline constexpr std::size_t kNameTableSize = 1000;

struct NameTable {
    NameFileKind kind = NameFileKind::Monsters;
    int gameVersion = 0;
    int gameIIVersion = 1;
    Bytes Header;  // the header bytes as read
    std::int16_t Count = 0;  // Tavrel II: the record count in the header (never changed)
    std::vector<NameEntry> entries;  // entry 1 is entries[0]
    Bytes TrailingBytes;  // the bytes after the last record read
    ReadWarnings warnings;
};

// Reads one record file the customiser's way. Fails only when the file cannot be
// read; problems inside it end the list with a warning, and whatever follows the
// last record read is kept and saved unchanged.
Status readNameFile(const std::filesystem::path& path, NameFileKind kind, int gameVersion, int gameIIVersion,
                    NameTable& table);

// Gives entry `index` (1-based) a new name (raw 8-bit bytes). Refuses an empty
// name (the game would end its list there and lose every later record) and, in
// Tavrel I, a name longer than the record has room for; the message names the
// record.
Status renameEntry(NameTable& table, std::size_t index, const std::string& name);

// Checks every entry as renameEntry would; the first problem is returned.
Status checkNameTable(const NameTable& table);

// Saves one record file as the customiser's Save does. Writes nothing when a
// name is refused or the file cannot be written.
Status saveNameFile(const std::filesystem::path& path, const NameTable& table);

// The same on the file's bytes: readNameData reads `data` as readNameFile reads
// the file; buildNameFile turns `data`, the file as it is now, into what
// saveNameFile would write (Tavrel I patches it in place, Tavrel II builds it
// anew). Nothing is changed when it fails.
Status readNameData(const Bytes& data, NameFileKind kind, int gameVersion, int gameIIVersion, NameTable& table,
                    const std::filesystem::path& file);
Status buildNameFile(const NameTable& table, Bytes& data, const std::filesystem::path& file);

// Everything the customiser window holds.
struct CustomiserData {
    int gameVersion = 0;
    int gameIIVersion = 1;
    NameTable monsters, items, spells;
    // Tavrel II only.
    DescriptionTable monsterDescriptions, itemDescriptions, spellDescriptions;

    NameTable& names(NameFileKind kind);
    const NameTable& names(NameFileKind kind) const;
    DescriptionTable& descriptions(NameFileKind kind);
    const DescriptionTable& descriptions(NameFileKind kind) const;
    // All reader warnings, in reading order.
    ReadWarnings warnings() const;
};

// Reads the three record files and, for Tavrel II, the three description files
// from `dir`. Fails when a file is missing or cannot be read.
// `progress` hears after each record file the bytes of the three record files
// read so far, of their total length.
Status loadCustomiser(const std::filesystem::path& dir, int gameVersion, int gameIIVersion, CustomiserData& data,
                      const Progress& progress = {});

// The description of entry `index` (1-based) of a page, or nothing when it has
// none (DescriptionNumber -1, Tavrel I, or a number the file does not hold).
const DescriptionEntry* entryDescription(const CustomiserData& data, NameFileKind kind, std::size_t index);

// Changes the description of entry `index`. Refused when the entry has none or
// the description file could not be read whole.
Status setEntryDescription(CustomiserData& data, NameFileKind kind, std::size_t index, std::string text);

// Saves everything: the monster, item and spell files and (Tavrel II) the three
// description files, all together: every new content is made and written beside
// its file before the first file changes, so a refused name, a file that cannot
// be written or a failure part-way leaves every file as it was (see
// writeFilesTogether). A description file that could not be read whole is left as
// it is (its texts cannot be edited).
Status saveCustomiser(const std::filesystem::path& dir, const CustomiserData& data);

}  // namespace tavrel
