/*
 * Makes, checks, applies and merges JSON patches, each a list of field changes with a record
 * number, an optional record name and the field's "from" and "to" values. makePatch loads each
 * kind's table from an old and a new set of files through loadKind and emits one Change per
 * differing field that the kind's writer stores. planPatch loads the target directory's files once
 * each, marks every change Apply, AlreadyApplied or Conflict by matching the field's present value
 * against "from" and "to", and keeps the bytes it read in the Plan. buildPatchedFiles applies the
 * Apply changes to those bytes kind by kind, writing customiser renames through the name file
 * last, and applyPlan writes the results together. mergePatches joins two patches keyed by kind,
 * record and field.
 */
#include "formats/patch.h"

#include "fields/widths.h"
#include "formats/customiser.h"
#include "formats/files.h"
#include "formats/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace tavrel::patch {
namespace {

// ---- values ---------------------------------------------------------------------

Json valueJson(const FieldValue& v) {
    // Gives a field value in the form a patch stores it: integers as JSON integers, money as its
    // text, text converted from Windows-1252 to UTF-8, and a float with no finite number as null.
    switch (v.type) {
    case ValueType::Integer: return v.integer;
    case ValueType::Float: {
        if (!std::isfinite(v.real)) return nullptr;
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, v.real);  // shortest text that reads back to it
        // Going through the shortest round-trip text instead of widening the value straight to
        // double keeps the JSON number as short as the stored value allows, so the dump shows no
        // widening digits.
        return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
    }
    case ValueType::Money: return fields::toText(Money64{v.integer});
    case ValueType::Text: return cp1252ToUtf8(v.text);
    }
    return nullptr;
}

// Only trailing spaces go; when every character is a space, find_last_not_of gives npos, npos + 1
// wraps to 0 and the whole string is erased, so "   " becomes "".
std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A patch's value for field f, or a message saying why it cannot be one.
std::optional<FieldValue> fieldValueFrom(const Json& j, const Field& f, bool padText, std::string& why) {
    // Converts a patch's JSON to a value of the field's type, checked against its range or width;
    // padText asks for text to be space-padded to the field's width, which planPatch and
    // buildPatchedFiles turn off for names the customiser writes.
    FieldValue out;
    out.type = f.value.type;
    switch (f.value.type) {
    case ValueType::Integer:
        if (!j.is_number_integer()) {
            why = "expected an integer, got " + j.dump();
            return std::nullopt;
        }
        // The unsigned test comes first because get<std::int64_t> on a value above the int64 range
        // wraps, so 18446744073709551615 would read as -1 and could pass the min/max test.
        if ((j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(f.max)) ||
            j.get<std::int64_t>() < f.min || j.get<std::int64_t>() > f.max) {
            why = j.dump() + " is outside " + std::to_string(f.min) + ".." + std::to_string(f.max);
            return std::nullopt;
        }
        out.integer = j.get<std::int64_t>();
        return out;
    case ValueType::Float: {
        // Only a field whose present value is not finite accepts null, and that present value is
        // reused, since null carries no number of its own.
        if (j.is_null() && !std::isfinite(f.value.real)) {  // the dump's form of a value with no number
            out.real = f.value.real;
            return out;
        }
        if (!j.is_number()) {
            why = "expected a number, got " + j.dump();
            return std::nullopt;
        }
        const double d = j.get<double>();
        // Checked as a double before narrowing, so 1e39 is refused here rather than becoming
        // infinity in the cast below.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            why = j.dump() + " is outside the float32 range";
            return std::nullopt;
        }
        out.real = static_cast<float>(d);
        return out;
    }
    case ValueType::Money: {
        if (!j.is_string()) {
            why = "expected a money64 string such as \"1234.5\", got " + j.dump();
            return std::nullopt;
        }
        const std::string text = j.get<std::string>();
        const auto point = text.find('.');
        const fields::Conversion c = fields::convert(std::string_view(text), Width::Money64);
        // A value with more than four digits after the first point, such as "1.23456", is refused
        // even when convert accepts it.
        if ((point != std::string::npos && text.size() - point - 1 > 4) || !c) {
            why = j.dump() + " is not a money64 value (digits, an optional \"-\", at most four decimals)";
            return std::nullopt;
        }
        out.integer = std::get<Money64>(c.value).raw;
        return out;
    }
    case ValueType::Text: {
        if (!j.is_string()) {
            why = "expected a string, got " + j.dump();
            return std::nullopt;
        }
        const Cp1252Result r = utf8ToCp1252(j.get<std::string>());
        if (!r.ok) {
            // badIndex counts from 0, the message from 1.
            why = "character " + std::to_string(r.badIndex + 1) + " has no Windows-1252 form";
            return std::nullopt;
        }
        out.text = r.bytes;
        // A width of 0 gives neither a length limit nor padding; otherwise "Orc" for an 8-byte
        // field becomes "Orc" and five spaces, and 9 bytes are refused.
        if (padText && f.width) {
            if (out.text.size() > f.width) {
                why = std::to_string(out.text.size()) + " bytes, longer than its " + std::to_string(f.width) +
                      "-byte field";
                return std::nullopt;
            }
            out.text.resize(f.width, ' ');
        }
        return out;
    }
    }
    // Reached only for a type outside the four handled above.
    return std::nullopt;
}

// ---- the kinds' tables ---------------------------------------------------------------

bool renamedByCustomiser(const std::string& kind) {
    // The three kinds whose read-only Name a patch may still change, because the customiser's name
    // file holds it; planPatch and buildPatchedFiles route such changes through that file.
    return kind == "monsters" || kind == "items" || kind == "spells";
}

// Maps those same three kinds to the name-file kind readNameData needs; any other kind has none.
std::optional<NameFileKind> nameFileKind(const std::string& kind) {
    if (kind == "monsters") return NameFileKind::Monsters;
    if (kind == "items") return NameFileKind::Items;
    if (kind == "spells") return NameFileKind::Spells;
    return std::nullopt;
}

// One kind's table read from its file's bytes, by record index from 0.
class KindTable {
public:
    virtual ~KindTable() = default;
    virtual std::size_t size() const = 0;
    // Fills out with record i's fields and present values as recordFields gives them; callers
    // reuse one vector across records.
    virtual void fields(std::size_t i, std::vector<Field>& out) const = 0;
    // The name a patch gives the record (none for descriptions).
    virtual std::optional<std::string> name(std::size_t i) const = 0;
    // Changes record i in memory only; write puts the table into bytes.
    virtual void set(std::size_t i, const FieldName& f, const FieldValue& v) = 0;
    // Writes the table into the file's bytes; throws PatchError when refused.
    virtual void write(Bytes& data) = 0;
};

// Adapts any table with a vector of records to KindTable: the member pointer picks the vector
// (records or entries), and the Write and Name functions supply the kind's writer and its record
// names.
template <class Table, class Rec>
class TableOf : public KindTable {
public:
    using Write = std::function<Status(Bytes&, Table&)>;
    using Name = std::function<std::optional<std::string>(const Table&, std::size_t)>;
    TableOf(Table t, std::vector<Rec> Table::*records, GameVersion v, Write write, Name name)
        : table_(std::move(t)), records_(records), v_(v), write_(std::move(write)), name_(std::move(name)) {}

    std::size_t size() const override { return (table_.*records_).size(); }
    void fields(std::size_t i, std::vector<Field>& out) const override { recordFields((table_.*records_)[i], v_, out); }
    std::optional<std::string> name(std::size_t i) const override { return name_(table_, i); }
    void set(std::size_t i, const FieldName& f, const FieldValue& v) override {
        // The message numbers records from 1, as patches do.
        if (!setRecordField((table_.*records_)[i], v_, f, v)) throw PatchError("record " + std::to_string(i + 1) + " has no field " + f.columnName());
    }
    void write(Bytes& data) override {
        // A writer's failed Status becomes a PatchError, which stops the whole build in
        // buildPatchedFiles.
        if (Status s = write_(data, table_); !s) throw PatchError(s.message);
    }
    const Table& table() const { return table_; }

private:
    Table table_;
    std::vector<Rec> Table::*records_;
    GameVersion v_;
    Write write_;
    Name name_;
};

// A record named by its own Name field, trimmed of its padding spaces.
template <class Table>
std::optional<std::string> ownName(const Table& t, std::size_t i) {
    return trimmed(cp1252ToUtf8(t.records[i].Name));
}

// A failed read becomes PatchFileError rather than PatchError, so makePatchOf can skip one kind
// when comparing all kinds without stopping.
void readOk(const Status& s) {
    if (!s) throw PatchFileError(s.message);
}

using FileBytes = std::function<const Bytes&(int)>;

// Reads one kind's table from its file's bytes, bytes(n) giving file n, and appends the reader's
// warnings; named kinds are tried first, and any other name must be a Tavrel II description kind.
std::unique_ptr<KindTable> loadKind(const std::string& kind, const GameVersion& v, const FileBytes& bytes,
                                    ReadWarnings& warnings) {
    const int game = v.game;
    // Appends rather than replaces, so warnings gather across kinds and across both sets in
    // makePatchOf.
    auto keep = [&](const ReadWarnings& w) { warnings.insert(warnings.end(), w.begin(), w.end()); };
    if (kind == "characters") {
        CharacterFile f = readCharacters(bytes(4));
        keep(f.warnings);
        return std::make_unique<TableOf<CharacterFile, CharacterRecord>>(
            std::move(f), &CharacterFile::records, v, [](Bytes& d, CharacterFile& t) { return writeCharacters(d, t); },
            ownName<CharacterFile>);
    }
    if (kind == "monsters") {
        MonsterTable t = readMonsters(bytes(5), v);
        keep(t.warnings);
        // The writer captures the version by value, so it stays valid after this call returns.
        return std::make_unique<TableOf<MonsterTable, MonsterRecord>>(
            std::move(t), &MonsterTable::records, v, [v](Bytes& d, MonsterTable& t) { return writeMonsters(d, v, t); },
            ownName<MonsterTable>);
    }
    if (kind == "items") {
        ItemTable t = readItems(bytes(3), v);
        keep(t.warnings);
        return std::make_unique<TableOf<ItemTable, ItemRecord>>(
            std::move(t), &ItemTable::records, v, [v](Bytes& d, ItemTable& t) { return writeItems(d, v, t); },
            ownName<ItemTable>);
    }
    if (kind == "spells") {
        SpellTable t;
        // The spell, race and guild readers return a Status, which readOk turns into a
        // PatchFileError on failure.
        readOk(readSpells(bytes(2), game, t));
        keep(t.warnings);
        return std::make_unique<TableOf<SpellTable, SpellRecord>>(
            std::move(t), &SpellTable::records, v, [game](Bytes& d, SpellTable& t) { return writeSpells(d, game, t); },
            ownName<SpellTable>);
    }
    if (kind == "races") {
        RaceTable t;
        readOk(readRaces(bytes(1), game, t));
        keep(t.warnings);
        return std::make_unique<TableOf<RaceTable, RaceRecord>>(
            std::move(t), &RaceTable::records, v, [](Bytes& d, RaceTable& t) { return writeRaces(d, t); },
            ownName<RaceTable>);
    }
    if (kind == "guilds") {
        GuildTable t;
        readOk(readGuilds(bytes(1), game, t));
        keep(t.warnings);
        return std::make_unique<TableOf<GuildTable, GuildRecord>>(
            std::move(t), &GuildTable::records, v, [](Bytes& d, GuildTable& t) { return writeGuilds(d, t); },
            ownName<GuildTable>);
    }
    if (kind == "store") {
        // Store entries in file 6 take their names from the item names in file 3; the item table
        // sits in a shared_ptr so the name function keeps it alive after loadKind returns, and the
        // entry reader is given the item count.
        auto items = std::make_shared<ItemTable>(readStoreItemNames(bytes(3), v));
        keep(items->warnings);
        StoreTable t = readStoreEntries(bytes(6), items->ItemCount());
        keep(t.warnings);
        return std::make_unique<TableOf<StoreTable, StoreEntry>>(
            std::move(t), &StoreTable::entries, v, [](Bytes& d, StoreTable& t) { return writeStoreEntries(d, t); },
            [items](const StoreTable&, std::size_t i) -> std::optional<std::string> {
                // An entry past the item list gets an empty name rather than none, so planPatch's
                // name check still runs for it and Change::where shows no name.
                if (i >= items->records.size()) return std::string();
                return trimmed(cp1252ToUtf8(items->records[i].Name));
            });
    }
    if (kind == "confinement") {
        // Confinement entries in file 15 are named the same way, from the monster names in file 5.
        auto monsters = std::make_shared<MonsterTable>(readConfinementMonsterNames(bytes(5), v));
        keep(monsters->warnings);
        ConfinementTable t = readConfinementEntries(bytes(15), monsters->MonsterCount());
        keep(t.warnings);
        return std::make_unique<TableOf<ConfinementTable, ConfinementEntry>>(
            std::move(t), &ConfinementTable::entries, v,
            [](Bytes& d, ConfinementTable& t) { return writeConfinementEntries(d, t); },
            [monsters](const ConfinementTable&, std::size_t i) -> std::optional<std::string> {
                if (i >= monsters->records.size()) return std::string();
                return trimmed(cp1252ToUtf8(monsters->records[i].Name));
            });
    }
    const DataKindInfo* info = dataKindNamed(kind);
    // Only the Tavrel II description kinds remain valid at this point; any other name is unknown.
    if (!info || !info->gameIIOnly) throw PatchError("unknown kind \"" + kind + "\"");
    if (v.isGameI()) throw PatchError("Tavrel I has no description files");
    const int n = info->fileNumber;
    DescriptionTable t;
    readDescriptions(bytes(n), t, dataFileName(n));
    keep(t.warnings);
    return std::make_unique<TableOf<DescriptionTable, DescriptionEntry>>(
        std::move(t), &DescriptionTable::entries, v,
        [n](Bytes& d, DescriptionTable& t) {
            // Any description longer than kDescriptionMaxLength fails the whole write before
            // anything is built; the file is then rebuilt from every entry by
            // buildDescriptionFile.
            for (DescriptionEntry& e : t.entries) {
                if (e.Text.size() > kDescriptionMaxLength)
                    return Status::failure(std::to_string(e.Text.size()) + " characters, more than the " +
                                        std::to_string(kDescriptionMaxLength) + " a description holds");
                setDescriptionText(e, std::move(e.Text));
            }
            return buildDescriptionFile(t, d, dataFileName(n));
        },
        [](const DescriptionTable&, std::size_t) { return std::optional<std::string>(); });
}

// Whether a patch may change the field: the kind's writer stores it, or it
// is the name of a record the customiser renames.
bool patchable(const std::string& kind, const Field& f, const GameVersion& v) {
    // A Tavrel I spell slot holds element 25 of Extra alone.
    if (kind == "spells" && v.isGameI() && std::string_view(f.name.name) == "Extra" && f.name.element != 25)
        return false;
    if (!(f.flags & FieldReadOnly)) return true;
    // A read-only field passes only as the Name outside any group of a kind the customiser
    // renames, so fields such as MonsterType or NameLength never enter a patch.
    return renamedByCustomiser(kind) && !*f.name.group && std::string_view(f.name.name) == "Name";
}

// Linear search by column name; the first match wins and nullptr means the kind has no such field.
const Field* findField(const std::vector<Field>& fields, const std::string& column) {
    for (const Field& f : fields)
        if (f.name.columnName() == column) return &f;
    return nullptr;
}

// The comma-separated kind names for error messages, leaving out the Tavrel II-only kinds for
// Tavrel I.
std::string kindsOfVersion(const GameVersion& v) {
    std::string known;
    for (const DataKindInfo& k : dataKinds())
        if (!(k.gameIIOnly && v.isGameI())) known += (known.empty() ? "" : ", ") + std::string(k.name);
    return known;
}

}  // namespace

// Non-strings show as their JSON text; in strings, control bytes and DEL show as \xNN, so a tab
// becomes \x09, while bytes from 0x80 up pass through unchanged.
std::string shownValue(const Json& j) {
    if (!j.is_string()) return j.dump();
    std::string out;
    for (unsigned char c : j.get<std::string>()) {
        if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// For example "tdata5.tvl monsters record 3" followed by the quoted name, which is added only when
// present and non-empty.
std::string Change::where() const {
    std::string out = file + " " + kind + " record " + std::to_string(record);
    if (name && !name->empty()) out += " \"" + shownValue(Json(*name)) + "\"";
    return out;
}

const char* stateText(State s) {
    switch (s) {
    case State::Apply: return "apply";
    case State::AlreadyApplied: return "already applied";
    case State::Conflict: return "conflict";
    }
    // Reached only for a state outside the three handled above.
    return "";
}

bool Plan::hasConflicts() const {
    for (const PlannedChange& c : changes)
        if (c.state == State::Conflict) return true;
    return false;
}

// ---- reading and writing ---------------------------------------------------------------

Patch readPatch(std::string_view text) {
    // Parses and checks a patch strictly, throwing PatchError at the first fault; unknown members
    // are refused both at the top level and in each change.
    Json j;
    try {
        j = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        throw PatchError(std::string("the patch is not valid JSON: ") + e.what());
    }
    if (!j.is_object()) throw PatchError("the patch must be a JSON object");
    if (j.value("format", Json()) != kFormat) throw PatchError("not a patch: \"format\" must be \"tavrel-patch\"");
    const Json fv = j.value("formatVersion", Json());
    // The version must be an integer equal to kFormatVersion; a float such as 1.0 is refused.
    if (!fv.is_number_integer() || fv.get<std::int64_t>() != kFormatVersion)
        throw PatchError("unknown patch format version " + fv.dump() + " (this program reads version 1)");
    Patch p;
    const Json game = j.value("game", Json());
    if (!game.is_number_integer() || (game != 1 && game != 2)) throw PatchError("\"game\" must be 1 or 2");
    p.version.game = game.get<int>();
    if (p.version.game == 2) {
        const Json g2 = j.value("game2Version", Json());
        if (!g2.is_number_integer() || (g2 != 0 && g2 != 1)) throw PatchError("\"game2Version\" must be 0 or 1");
        p.version.gameIIVersion = g2.get<int>();
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "format" && it.key() != "formatVersion" && it.key() != "game" && it.key() != "game2Version" &&
            it.key() != "changes")
            throw PatchError("unknown member \"" + it.key() + "\" in the patch");
    const Json changes = j.value("changes", Json());
    if (!changes.is_array()) throw PatchError("\"changes\" must be an array");
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Json& c = changes[i];
        const std::string at = "change " + std::to_string(i + 1);
        if (!c.is_object()) throw PatchError(at + " must be an object");
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "file" && it.key() != "kind" && it.key() != "record" && it.key() != "name" &&
                it.key() != "field" && it.key() != "from" && it.key() != "to")
                throw PatchError(at + ": unknown member \"" + it.key() + "\"");
        auto text = [&](const char* member) {
            if (!c.contains(member) || !c[member].is_string())
                throw PatchError(at + ": \"" + member + "\" must be a string");
            return c[member].get<std::string>();
        };
        Change ch;
        ch.file = text("file");
        ch.kind = text("kind");
        ch.field = text("field");
        // The kind must exist for the patch's game, and "file" must be exactly that kind's data
        // file name.
        const DataKindInfo* info = dataKindNamed(ch.kind);
        if (!info || (info->gameIIOnly && p.version.isGameI()))
            throw PatchError(at + ": unknown kind \"" + ch.kind + "\" (known: " + kindsOfVersion(p.version) + ")");
        if (ch.file != dataFileName(info->fileNumber))
            throw PatchError(at + ": " + ch.kind + " are in " + dataFileName(info->fileNumber) + ", not " + ch.file);
        // The integer and from-1 checks come before get<std::size_t>, so a negative record cannot
        // wrap into a huge index.
        if (!c.contains("record") || !c["record"].is_number_integer() || c["record"].get<std::int64_t>() < 1)
            throw PatchError(at + ": \"record\" must be a record number from 1");
        ch.record = c["record"].get<std::size_t>();
        if (c.contains("name")) {
            if (!c["name"].is_string()) throw PatchError(at + ": \"name\" must be a string");
            ch.name = c["name"].get<std::string>();
        }
        // Both must be present; null passes the test below and is later accepted only for a float
        // field with no finite value.
        if (!c.contains("from") || !c.contains("to")) throw PatchError(at + ": \"from\" and \"to\" are both needed");
        ch.from = c["from"];
        ch.to = c["to"];
        if (ch.from.is_structured() || ch.to.is_structured())
            throw PatchError(at + ": \"from\" and \"to\" must be numbers or strings");
        p.changes.push_back(std::move(ch));
    }
    return p;
}

// Builds the same shape readPatch accepts, with game2Version only for Tavrel II, indented by two
// spaces and ending in a newline.
std::string writePatch(const Patch& p) {
    Json j;
    j["format"] = kFormat;
    j["formatVersion"] = kFormatVersion;
    j["game"] = p.version.game;
    if (!p.version.isGameI()) j["game2Version"] = p.version.gameIIVersion;
    Json list = Json::array();
    for (const Change& c : p.changes) {
        Json o;
        o["file"] = c.file;
        o["kind"] = c.kind;
        o["record"] = c.record;
        if (c.name) o["name"] = *c.name;
        o["field"] = c.field;
        o["from"] = c.from;
        o["to"] = c.to;
        list.push_back(std::move(o));
    }
    j["changes"] = std::move(list);
    return j.dump(2) + "\n";
}

// ---- making ---------------------------------------------------------------------------------

namespace {

// One side of makePatch: its files' bytes by number (throwing PatchFileError
// for a file it lacks) and the name notes give it.
struct SetSide {
    // Throws PatchFileError when the set lacks file n.
    FileBytes bytes;
    std::string name;
};

// Named kinds are validated up front and any failure to read one of them is an error; with no
// kinds named, every kind of the version is compared and a kind whose files cannot be read is only
// noted.
Patch makePatchOf(const SetSide& oldSet, const SetSide& newSet, const GameVersion& v,
                  const std::vector<std::string>& kinds, std::vector<std::string>& notes, ReadWarnings& warnings) {
    std::vector<std::string> names;
    for (const std::string& k : kinds) {
        const DataKindInfo* info = dataKindNamed(k);
        if (!info || (info->gameIIOnly && v.isGameI()))
            throw PatchError("unknown kind \"" + k + "\" (known: " + kindsOfVersion(v) + ")");
        names.push_back(k);
    }
    const bool all = names.empty();
    if (all)
        for (const DataKindInfo& k : dataKinds())
            if (!(k.gameIIOnly && v.isGameI())) names.push_back(k.name);

    Patch p;
    p.version = v;
    for (const std::string& kind : names) {
        std::unique_ptr<KindTable> a, b;
        try {
            // Both tables load inside the try, so a missing or unreadable file on either side
            // skips the kind; a PatchError such as an unknown kind is not caught.
            a = loadKind(kind, v, oldSet.bytes, warnings);
            b = loadKind(kind, v, newSet.bytes, warnings);
        } catch (const PatchFileError& e) {
            if (!all) throw;
            notes.push_back(kind + " not compared: " + e.what());
            continue;
        }
        const std::string file = dataFileName(dataKindNamed(kind)->fileNumber);
        // Only the records both sets hold are compared; the surplus is reported in a note after
        // the loop.
        const std::size_t common = std::min(a->size(), b->size());
        std::vector<Field> fa, fb;
        for (std::size_t i = 0; i < common; ++i) {
            a->fields(i, fa);
            b->fields(i, fb);
            // fieldsDiffer is the quick test; fieldChanges then lists each changed field with its
            // before and after values.
            if (!fieldsDiffer(fa, fb)) continue;
            for (const FieldChange& c : fieldChanges(&fa, &fb)) {
                const Field* f = findField(fa, c.name.columnName());
                if (!f || !patchable(kind, *f, v)) continue;  // NameLength follows the name
                // Records are numbered from 1, and the name is the old set's name for the record.
                p.changes.push_back({file, kind, i + 1, a->name(i), c.name.columnName(), valueJson(*c.before),
                                     valueJson(*c.after)});
            }
        }
        // For example, 10 old and 12 new records give "records 11 to 12 are only in" followed by
        // the new set's name.
        if (a->size() != b->size())
            notes.push_back(file + " " + kind + ": records " + std::to_string(common + 1) + " to " +
                            std::to_string(std::max(a->size(), b->size())) + " are only in " +
                            (a->size() > b->size() ? oldSet.name : newSet.name) + " and are not in the patch");
    }
    return p;
}

// A directory's files, each read when first asked for (a missing tdataN.tvl
// from its tdataN.bak) and kept in `read`.
SetSide directorySide(const fs::path& dir, std::map<fs::path, Bytes>& read) {
    // The function holds `read` by reference, so the map must outlive the SetSide; both sides
    // share one map keyed by path, so a directory given twice is read once.
    return {[&read, dir](int n) -> const Bytes& {
                const fs::path path = setFilePath(dir, n);
                // setFilePath returns an empty path when neither the data file nor its backup is
                // there.
                if (path.empty())
                    throw PatchFileError(dataFileName(n) + " not found in " + dir.string() + ", nor its backup " +
                                         backupFileName(n));
                auto it = read.find(path);
                if (it == read.end()) {
                    Bytes data;
                    readOk(readWholeFile(path, data));
                    it = read.emplace(path, std::move(data)).first;
                }
                return it->second;
            },
            dir.string()};
}

}  // namespace

// Both directories are checked before anything is read.
Patch makePatch(const fs::path& oldDir, const fs::path& newDir, const GameVersion& v,
                const std::vector<std::string>& kinds, std::vector<std::string>& notes, ReadWarnings& warnings) {
    for (const fs::path& d : {oldDir, newDir})
        if (!fs::is_directory(d)) throw PatchError(d.string() + " is not a directory");
    std::map<fs::path, Bytes> read;
    return makePatchOf(directorySide(oldDir, read), directorySide(newDir, read), v, kinds, notes, warnings);
}

// The old side comes from files already in memory, keyed by file number, and oldName stands for
// them in messages and notes.
Patch makePatch(const std::map<int, Bytes>& oldFiles, const std::string& oldName, const fs::path& newDir,
                const GameVersion& v, const std::vector<std::string>& kinds, std::vector<std::string>& notes,
                ReadWarnings& warnings) {
    if (!fs::is_directory(newDir)) throw PatchError(newDir.string() + " is not a directory");
    // oldFiles is captured by reference and must stay alive while the patch is made.
    const SetSide held{[&oldFiles, oldName](int n) -> const Bytes& {
                           auto it = oldFiles.find(n);
                           if (it == oldFiles.end()) throw PatchFileError(oldName + " holds no " + dataFileName(n));
                           return it->second;
                       },
                       oldName};
    std::map<fs::path, Bytes> read;
    return makePatchOf(held, directorySide(newDir, read), v, kinds, notes, warnings);
}

// ---- checking and applying ---------------------------------------------------------------

Plan planPatch(const Patch& patch, const fs::path& dir, ReadWarnings& warnings) {
    // Malformed changes (an unknown field, an unpatchable field, a bad "from" or "to") throw,
    // while a mismatch with the files is recorded as a Conflict so the rest can still be planned.
    Plan plan;
    plan.patch = patch;
    plan.dir = dir;
    if (!fs::is_directory(dir)) throw PatchError(dir.string() + " is not a directory");
    std::map<int, Bytes> files;
    // Each file is read at most once and kept by number; unlike directorySide there is no fallback
    // to a backup file.
    auto bytes = [&](int n) -> const Bytes& {
        auto it = files.find(n);
        if (it == files.end()) {
            const std::string name = dataFileName(n);
            if (!dataFileExists(dir, name)) throw PatchFileError(name + " not found in " + dir.string());
            Bytes data;
            readOk(readWholeFile(dataFilePath(dir, name), data));
            it = files.emplace(n, std::move(data)).first;
        }
        return it->second;
    };
    // Each kind's table is loaded once, at its first change.
    std::map<std::string, std::unique_ptr<KindTable>> tables;
    // The names a patch's renames give, by kind and record: a record renamed
    // already answers to its new name too.
    std::map<std::pair<std::string, std::size_t>, std::string> renamedTo;
    // When a patch renames the same record twice, the last rename's name is the one kept.
    for (const Change& c : patch.changes)
        if (c.field == "Name" && renamedByCustomiser(c.kind) && c.to.is_string())
            renamedTo[{c.kind, c.record}] = trimmed(c.to.get<std::string>());

    std::vector<Field> fields;
    for (std::size_t k = 0; k < patch.changes.size(); ++k) {
        const Change& c = patch.changes[k];
        const std::string at = "change " + std::to_string(k + 1) + " (" + c.where() + ": " + c.field + ")";
        auto& table = tables[c.kind];
        if (!table) table = loadKind(c.kind, patch.version, bytes, warnings);
        PlannedChange pc;
        pc.change = k;
        // A record past the end of the file's table is a conflict, not an error, so the rest of
        // the patch can still apply.
        if (c.record > table->size()) {
            pc.state = State::Conflict;
            pc.conflict = "here the file holds " + std::to_string(table->size()) + " records";
            plan.changes.push_back(std::move(pc));
            continue;
        }
        const std::size_t i = c.record - 1;
        table->fields(i, fields);
        const Field* f = findField(fields, c.field);
        if (!f) throw PatchError(at + ": " + c.kind + " have no field \"" + c.field + "\"");
        if (!patchable(c.kind, *f, patch.version)) throw PatchError(at + ": the field is never written by this kind's writer");
        // A read-only field that passed patchable can only be a customiser-written Name, whose
        // text is checked unpadded.
        const bool rename = (f->flags & FieldReadOnly) != 0;  // a name the customiser writes
        std::string why;
        const auto from = fieldValueFrom(c.from, *f, !rename, why);
        if (!from) throw PatchError(at + ": \"from\": " + why);
        const auto to = fieldValueFrom(c.to, *f, !rename, why);
        if (!to) throw PatchError(at + ": \"to\": " + why);
        pc.here = valueJson(f->value);
        pc.hereName = table->name(i);
        // The name test runs only when both the patch and the table give a name, so descriptions
        // skip it.
        if (c.name && pc.hereName && *pc.hereName != *c.name) {
            // A store or confinement entry answers to its item's or monster's name.
            const std::string namedBy = c.kind == "store" ? "items" : c.kind == "confinement" ? "monsters" : c.kind;
            auto r = renamedTo.find({namedBy, c.record});
            if (r == renamedTo.end() || r->second != *pc.hereName) {
                pc.state = State::Conflict;
                pc.conflict = "here record " + std::to_string(c.record) + " is \"" + shownValue(Json(*pc.hereName)) + "\"";
                plan.changes.push_back(std::move(pc));
                continue;
            }
        }
        // "from" is tested first, so a change whose "from" equals its "to" counts as Apply.
        if (f->value == *from) pc.state = State::Apply;
        else if (f->value == *to) pc.state = State::AlreadyApplied;
        else {
            pc.state = State::Conflict;
            pc.conflict = "here " + shownValue(pc.here);
        }
        plan.changes.push_back(std::move(pc));
    }
    // The bytes read here move into the plan, which buildPatchedFiles later edits instead of
    // reading the disk again.
    for (auto& [n, data] : files) plan.files.emplace_back(dataFilePath(dir, dataFileName(n)), std::move(data));
    return plan;
}

// Works from the plan's bytes only; with skipConflicts, conflicting changes are left out and the
// rest applied.
std::vector<FileContent> buildPatchedFiles(const Plan& plan, bool skipConflicts) {
    if (plan.hasConflicts() && !skipConflicts) throw PatchError("the patch conflicts with the files");
    std::map<int, Bytes> files;
    std::map<int, fs::path> paths;
    // The plan's paths are matched back to file numbers by file name; kinds sharing a file number
    // just repeat the same assignment.
    for (const auto& [path, data] : plan.files)
        for (const DataKindInfo& k : dataKinds())
            if (dataFileName(k.fileNumber) == path.filename().string() ||
                fs::path(dataFileName(k.fileNumber)) == path.filename()) {
                files[k.fileNumber] = data;
                paths[k.fileNumber] = path;
            }
    // What to change, by file, then kind.
    std::map<int, std::map<std::string, std::vector<const Change*>>> todo;
    // Only Apply changes are grouped; AlreadyApplied and Conflict ones are left out.
    for (const PlannedChange& pc : plan.changes)
        if (pc.state == State::Apply) {
            const Change& c = plan.patch.changes[pc.change];
            todo[dataKindNamed(c.kind)->fileNumber][c.kind].push_back(&c);
        }
    std::vector<FileContent> out;
    ReadWarnings ignored;
    std::vector<Field> fields;
    // Files go in number order and the kinds in one file in name order, so for two kinds sharing a
    // file, such as races and guilds, guilds are written first and races then read that result.
    for (auto& [n, kinds] : todo) {
        Bytes& data = files.at(n);
        std::vector<std::pair<std::size_t, std::string>> renames;
        std::string renameKind;
        for (auto& [kind, changes] : kinds) {
            // Each kind reads the file as the kinds before it left it.
            const Bytes current = data;
            const int number = n;  // a structured binding is not captured by every compiler
            // Other files come from `files`, where earlier, lower-numbered files already hold
            // their changes.
            auto table = loadKind(kind, plan.patch.version, [&current, &files, number](int m) -> const Bytes& {
                return m == number ? current : files.at(m);
            }, ignored);
            for (const Change* c : changes) {
                // planPatch already checked each record and field, so the index and the field
                // lookup are used without further tests.
                table->fields(c->record - 1, fields);
                const Field* f = findField(fields, c->field);
                std::string why;
                const bool rename = (f->flags & FieldReadOnly) != 0;
                const auto to = fieldValueFrom(c->to, *f, !rename, why);
                // Renames are only gathered here; they are written through the name file once
                // every kind of the file has been written.
                if (rename) {
                    renames.emplace_back(c->record, to->text);
                    renameKind = kind;
                } else {
                    table->set(c->record - 1, f->name, *to);
                }
            }
            // The table is written back even when its only changes were renames.
            table->write(data);
        }
        // The renames go into the name table read from the bytes just written, so they land after
        // the editors' writers have run.
        if (!renames.empty()) {
            NameTable names;
            const fs::path file = dataFileName(n);
            const GameVersion& v = plan.patch.version;
            if (Status s = readNameData(data, *nameFileKind(renameKind), v.game, v.gameIIVersion, names, file); !s)
                throw PatchError(s.message);
            // The customiser lists the two Tavrel I spell slots before the
            // spell editor's first record.
            const std::size_t before = renameKind == "spells" && v.isGameI()
                                           ? (kSpellGameIFirstPosition - kSpellNamesGameIStart) / kSpellGameISlotSize
                                           : 0;
            for (const auto& [record, name] : renames)
                if (Status s = renameEntry(names, record + before, name); !s) throw PatchError(s.message);
            if (Status s = buildNameFile(names, data, file); !s) throw PatchError(s.message);
        }
        // Only files with at least one Apply change are returned.
        out.push_back({paths.at(n), data});
    }
    return out;
}

// With nothing to write, the default status is returned and nothing is written; beforeWriting sees
// the built files and can stop the write by failing.
Applied applyPlan(const Plan& plan, FilesAsRead& read, bool skipConflicts,
                  const std::function<Status(const std::vector<FileContent>&)>& beforeWriting) {
    Applied out;
    out.files = buildPatchedFiles(plan, skipConflicts);
    if (out.files.empty()) return out;
    if (beforeWriting) {
        out.status = beforeWriting(out.files);
        if (!out.status) return out;
    }
    // saves is made from the files as read before anything is written; when the write fails,
    // changedOnDisk is taken from it.
    CheckedSaves saves(read);
    out.status = writeFilesTogether(out.files);
    if (!out.status) out.changedOnDisk = saves.changed();
    return out;
}

// ---- merging -----------------------------------------------------------------------------------

MergeResult mergePatches(const Patch& a, const Patch& b, char prefer) {
    // game2Version is compared only for Tavrel II patches.
    if (a.version.game != b.version.game ||
        (!a.version.isGameI() && a.version.gameIIVersion != b.version.gameIIVersion))
        throw PatchError("the patches are for different games or versions");
    MergeResult r;
    r.patch.version = a.version;
    using Key = std::tuple<std::string, std::size_t, std::string>;
    // The key leaves out the file, since each kind has a single file.
    std::map<Key, std::size_t> at;  // where each field's change stands in the result
    auto key = [](const Change& c) { return Key{c.kind, c.record, c.field}; };
    for (const Change& c : a.changes)
        if (at.emplace(key(c), r.patch.changes.size()).second) r.patch.changes.push_back(c);
    for (const Change& c : b.changes) {
        auto it = at.find(key(c));
        if (it == at.end()) {
            at.emplace(key(c), r.patch.changes.size());
            r.patch.changes.push_back(c);
            continue;
        }
        Change& kept = r.patch.changes[it->second];
        // Two changes with the same "to" agree even when their "from" values differ, and the one
        // already kept stays.
        if (kept.to == c.to) continue;  // the same change in both
        // 'B' takes B's change and 'A' keeps A's; any other prefer value records a conflict
        // instead.
        if (prefer == 'B') kept = c;
        else if (prefer != 'A')
            r.conflicts.push_back(c.where() + ": " + c.field + ": A " + shownValue(kept.from) + " -> " +
                                  shownValue(kept.to) + ", B " + shownValue(c.from) + " -> " + shownValue(c.to));
    }
    // Any conflict empties the merged patch, so a caller receives either the conflicts or a
    // complete patch, never part of one.
    if (!r.conflicts.empty()) r.patch.changes.clear();
    return r;
}

}  // namespace tavrel::patch
