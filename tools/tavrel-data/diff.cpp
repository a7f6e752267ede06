// tavrel-data diff: two data sets compared record by record and field by field
// through the editors' readers, and byte by byte for what no field covers.
#include "check_diff.h"

#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/descriptions.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <cstdlib>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel::data {
namespace {

// The data files a set may hold.
constexpr int kFileNumbers[] = {1, 2, 3, 4, 5, 6, 15, 19, 20, 31};

// A temporary folder that shows a data set under the names the readers look
// for: tdataN.tvl where the set has it, else its tdataN.bak (an install
// directory holds only backups). Removed with everything in it at the end.
class SetView {
public:
    explicit SetView(const fs::path& dir) {
        std::string pattern = (fs::temp_directory_path() / "tavrel-diff-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw FileError("cannot make a temporary folder in " + fs::temp_directory_path().string());
        view_ = pattern;
        for (int n : kFileNumbers) {
            fs::path source;
            if (dataFileExists(dir, dataFileName(n))) source = dataFilePath(dir, dataFileName(n));
            else if (dataFileExists(dir, backupFileName(n))) source = dataFilePath(dir, backupFileName(n));
            else continue;
            std::error_code ec;
            fs::create_symlink(fs::absolute(source), view_ / dataFileName(n), ec);
            if (ec) throw FileError("cannot show " + source.string() + " in " + view_.string() + ": " + ec.message());
            sources_[n] = source;
        }
    }
    ~SetView() {
        std::error_code ec;
        fs::remove_all(view_, ec);
    }
    SetView(const SetView&) = delete;
    SetView& operator=(const SetView&) = delete;

    const fs::path& path() const { return view_; }
    // Where file N comes from; empty when the set lacks it.
    fs::path source(int n) const {
        auto it = sources_.find(n);
        return it == sources_.end() ? fs::path() : it->second;
    }

private:
    fs::path view_;
    std::map<int, fs::path> sources_;
};

// Marks the bytes a record layout declares (every field, read-only ones too).
class CoverageIO {
public:
    static constexpr bool reading = false;
    static constexpr bool writing = false;
    CoverageIO(std::vector<bool>& covered, std::size_t base) : covered_(covered), base_(base) {}
    std::size_t base() const { return base_; }

    template <FileNumber T>
    void field(const char*, std::size_t offset, const T&, unsigned = FieldDefault) { mark(offset, sizeOf<T>()); }
    template <FileNumber T, std::size_t N>
    void array(const char*, std::size_t offset, const std::array<T, N>&, unsigned = FieldDefault) {
        mark(offset, N * sizeOf<T>());
    }
    template <FileNumber T, std::size_t N>
    void element(const char*, std::size_t offset, const std::array<T, N>&, std::size_t, unsigned = FieldDefault) {
        mark(offset, sizeOf<T>());
    }
    template <FileNumber T, std::size_t N>
    void arrayRuns(const char*, std::initializer_list<ArrayRun> runs, const std::array<T, N>&, unsigned = FieldDefault) {
        for (const ArrayRun& r : runs) mark(r.offset, r.count * sizeOf<T>());
    }
    template <class T>
    void value(const char*, const T&, unsigned = FieldDefault, std::size_t = 0) {}
    void text(const char*, std::size_t offset, std::size_t width, const std::string&, unsigned = FieldDefault) {
        mark(offset, width);
    }
    template <class E, std::size_t N, class F>
    void group(const char*, std::size_t offset, std::size_t stride, std::array<E, N>& a, F&& f) {
        for (std::size_t i = 0; i < N; ++i) {
            CoverageIO sub(covered_, base_ + offset + i * stride);
            f(sub, a[i]);
        }
    }
    // Bytes at a 1-based position, outside any record.
    static void markAt(std::vector<bool>& covered, std::size_t pos, std::size_t n) {
        for (std::size_t p = pos; p < pos + n && p >= 1 && p <= covered.size(); ++p) covered[p - 1] = true;
    }

private:
    void mark(std::size_t offset, std::size_t n) { markAt(covered_, base_ + offset, n); }
    std::vector<bool>& covered_;
    std::size_t base_;
};

// The positions of data file N that the editors' readers interpret, as they
// read the file in the view.
std::vector<bool> coverage(const fs::path& dir, int n, const GameVersion& v, std::size_t size) {
    std::vector<bool> cov(size, false);
    const fs::path path = dataFilePath(dir, dataFileName(n));
    const bool gameII = !v.isGameI();
    const std::size_t countPos = 10 + static_cast<std::size_t>(v.gameIIVersion);  // monsters and items
    auto at = [&](std::size_t pos) { return CoverageIO(cov, pos); };
    switch (n) {
    case 1: {
        RaceTable races;
        GuildTable guilds;
        if (RaceFileReader(path, v.game, races))
            for (RaceRecord& r : races.records) { auto io = at(r.RecordPosition); layout(io, r); }
        if (GuildFileReader(path, v.game, guilds))
            for (GuildRecord& r : guilds.records) { auto io = at(r.RecordPosition); layout(io, r); }
        if (gameII) {
            CoverageIO::markAt(cov, kRaceCountPosition, 2);
            CoverageIO::markAt(cov, kGuildCountPosition, 2);
        }
        break;
    }
    case 2: {
        SpellTable t;
        if (SpellFileReader(path, v.game, t))
            for (SpellRecord& r : t.records) {
                auto io = at(r.RecordPosition);
                if (gameII) {
                    layoutSpellGameII(io, r);
                    CoverageIO::markAt(cov, r.RecordPosition - 2, 2);  // NameLengthCopy
                } else {
                    layoutSpellGameI(io, r);
                }
            }
        if (gameII) CoverageIO::markAt(cov, kSpellGameIICountPosition, 2);
        break;
    }
    case 3: {
        ItemTable t;
        if (ItemFileReader(path, v, t))
            for (ItemRecord& r : t.records) {
                auto io = at(r.RecordPosition);
                layoutItem(io, r, v);
                if (gameII) CoverageIO::markAt(cov, r.RecordPosition - 2, 2);
            }
        if (gameII) CoverageIO::markAt(cov, countPos, 2);
        break;
    }
    case 4: {
        CharacterFile f;
        if (loadCharacters(path, f))
            for (std::size_t i = 0; i < f.records.size(); ++i) {
                auto io = at(kFirstCharacterPosition + kCharacterSlotSize * i);
                layout(io, f.records[i]);
            }
        CoverageIO::markAt(cov, kCharacterCountPosition, 2);
        break;
    }
    case 5: {
        MonsterTable t;
        if (LoadMonsters(path, v, t))
            for (MonsterRecord& r : t.records) {
                auto io = at(r.RecordPosition);
                layoutMonster(io, r, v);
                if (gameII) CoverageIO::markAt(cov, r.RecordPosition - 2, 2);
            }
        if (gameII) CoverageIO::markAt(cov, countPos, 2);
        break;
    }
    case 6: {
        ItemTable names;
        StoreTable t;
        if (dataFileExists(dir, dataFileName(3)) && ReadStoreItemNames(dataFilePath(dir, dataFileName(3)), v, names) &&
            ReadStoreEntries(path, names.ItemCount(), t))
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                auto io = at(kStoreFirstEntry + kStoreEntrySize * i);
                layout(io, t.entries[i]);
            }
        break;
    }
    case 15: {
        MonsterTable names;
        ConfinementTable t;
        if (dataFileExists(dir, dataFileName(5)) && ReadMonsterNames(dataFilePath(dir, dataFileName(5)), v, names) &&
            ReadConfinement(path, names.MonsterCount(), t))
            for (std::size_t i = 0; i < t.entries.size(); ++i) {
                auto io = at(kConfinementFirstEntry + kConfinementEntrySize * i);
                layout(io, t.entries[i]);
            }
        break;
    }
    default: {  // description files: the count, the index and every text block
        DescriptionTable t;
        if (DescriptionFileReader(path, t)) {
            CoverageIO::markAt(cov, 1, 2 + 4 * t.entries.size());
            for (const DescriptionEntry& e : t.entries)
                if (e.Position > 0) CoverageIO::markAt(cov, static_cast<std::size_t>(e.Position), 2 + e.Text.size());
        }
    }
    }
    return cov;
}

// A record's fields as "Field", "Array(i)", "Group(i).Field" → value.
void flatten(const Json& j, const std::string& path, std::map<std::string, Json>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            // Where a record or a description's text lies follows from the
            // lengths before it: a rename or a longer text moves what follows,
            // which is no change of its own.
            if (it.key() != "RecordPosition" && it.key() != "Position")
                flatten(it.value(), path.empty() ? it.key() : path + "." + it.key(), out);
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) flatten(j[i], path + "(" + std::to_string(i + 1) + ")", out);
    } else {
        out[path] = j;
    }
}

std::string shown(const Json& j) { return j.is_string() ? oneLine(j.get<std::string>()) : j.dump(); }

struct Change {
    std::string kind;
    std::size_t record = 0;  // 0: a value of the whole file
    std::string name;
    std::string field;   // empty for a record added or gone
    std::string what;    // "changed", "added", "gone"
    Json oldValue, newValue;
};

std::string recordName(const Json& rec) {
    if (rec.contains("Name") && rec["Name"].is_string()) {
        std::string n = rec["Name"].get<std::string>();
        n.erase(n.find_last_not_of(' ') + 1);
        return n;
    }
    return "";
}

void compareKind(const std::string& kind, const Json& a, const Json& b, std::vector<Change>& out) {
    std::map<std::string, Json> fa, fb;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (it.key() != "kind" && it.key() != "file" && it.key() != "records") flatten(it.value(), it.key(), fa);
    for (auto it = b.begin(); it != b.end(); ++it)
        if (it.key() != "kind" && it.key() != "file" && it.key() != "records") flatten(it.value(), it.key(), fb);
    for (const auto& [field, value] : fa)
        if (fb.count(field) && fb[field] != value) out.push_back({kind, 0, "", field, "changed", value, fb[field]});

    const Json& ra = a["records"];
    const Json& rb = b["records"];
    const std::size_t common = std::min(ra.size(), rb.size());
    for (std::size_t i = 0; i < common; ++i) {
        std::map<std::string, Json> x, y;
        flatten(ra[i], "", x);
        flatten(rb[i], "", y);
        const std::string name = recordName(rb[i]);
        for (const auto& [field, value] : x) {
            auto it = y.find(field);
            if (it != y.end() && it->second != value) out.push_back({kind, i + 1, name, field, "changed", value, it->second});
        }
    }
    for (std::size_t i = common; i < rb.size(); ++i) out.push_back({kind, i + 1, recordName(rb[i]), "", "added", {}, {}});
    for (std::size_t i = common; i < ra.size(); ++i) out.push_back({kind, i + 1, recordName(ra[i]), "", "gone", {}, {}});
}

// The changed bytes that no field covers. Files of one length (every editor's
// save) are compared position by position. When the length changed (a Tavrel II
// rename moves the records after it), the bytes no field covers are compared in
// file order instead, so that moved bytes count only where they changed.
std::size_t uncoveredChanges(const Bytes& a, const std::vector<bool>& ca, const Bytes& b,
                             const std::vector<bool>& cb) {
    std::size_t n = 0;
    if (a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && !ca[i] && !cb[i]) ++n;
        return n;
    }
    Bytes ua, ub;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!ca[i]) ua.push_back(a[i]);
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!cb[i]) ub.push_back(b[i]);
    const std::size_t common = std::min(ua.size(), ub.size());
    for (std::size_t i = 0; i < common; ++i)
        if (ua[i] != ub[i]) ++n;
    return n + std::max(ua.size(), ub.size()) - common;
}

struct FileDiff {
    int number = 0;
    fs::path oldSource, newSource;
    std::vector<std::string> kinds;
    std::vector<Change> changes;
    std::size_t oldLength = 0, newLength = 0;
    std::size_t uncoveredBytes = 0;
};

int fileNumberOf(const Json& dump) {
    const std::string f = dump.value("file", "");
    return f.size() > 9 ? std::atoi(f.c_str() + 5) : 0;
}

}  // namespace

int diffCommand(const GameVersion& version, const fs::path& oldDir, const fs::path& newDir, const std::string& kindName,
                bool json, std::ostream& out, std::ostream& err) {
    std::vector<const DataKind*> kinds;
    if (kindName.empty()) {
        kinds = allKinds();
    } else if (const DataKind* k = findKind(kindName)) {
        kinds.push_back(k);
    } else {
        std::string known;
        for (const DataKind* k : allKinds()) known += (known.empty() ? "" : ", ") + k->name;
        throw BadInput("unknown kind \"" + kindName + "\" (known: " + known + ")");
    }
    for (const fs::path& d : {oldDir, newDir})
        if (!fs::is_directory(d)) throw BadInput(d.string() + " is not a directory");

    const SetView oldView(oldDir), newView(newDir);
    const DataContext oldCtx{oldView.path(), version}, newCtx{newView.path(), version};
    std::map<int, FileDiff> files;
    for (const DataKind* k : kinds) {
        Json a, b;
        ReadWarnings warnings;
        try {
            a = k->dump(oldCtx, warnings);
            b = k->dump(newCtx, warnings);
        } catch (const BadInput& e) {  // a kind the version does not have
            if (!kindName.empty()) throw;
            continue;
        } catch (const FileError& e) {
            if (!kindName.empty()) throw;
            err << "tavrel-data: " << k->name << " not compared: " << e.what() << "\n";
            continue;
        }
        for (const ReadWarning& w : warnings) err << "warning: " << w.text() << "\n";
        FileDiff& fd = files[fileNumberOf(a)];
        fd.number = fileNumberOf(a);
        fd.kinds.push_back(k->name);
        compareKind(k->name, a, b, fd.changes);
    }
    for (auto& [n, fd] : files) {
        fd.oldSource = oldView.source(n);
        fd.newSource = newView.source(n);
        Bytes a, b;
        if (!readWholeFile(dataFilePath(oldView.path(), dataFileName(n)), a) ||
            !readWholeFile(dataFilePath(newView.path(), dataFileName(n)), b))
            throw FileError("cannot read " + dataFileName(n) + " again");
        fd.oldLength = a.size();
        fd.newLength = b.size();
        const auto ca = coverage(oldView.path(), n, version, a.size());
        const auto cb = coverage(newView.path(), n, version, b.size());
        fd.uncoveredBytes = uncoveredChanges(a, ca, b, cb);
    }

    bool any = false;
    if (json) {
        Json list = Json::array();
        for (const auto& [n, fd] : files) {
            Json changes = Json::array();
            for (const Change& c : fd.changes) {
                Json j{{"kind", c.kind}, {"record", c.record ? Json(c.record) : Json(nullptr)}, {"name", c.name},
                       {"what", c.what}};
                if (c.what == "changed") {
                    j["field"] = c.field;
                    j["old"] = c.oldValue;
                    j["new"] = c.newValue;
                }
                changes.push_back(std::move(j));
            }
            any = any || !fd.changes.empty() || fd.uncoveredBytes;
            list.push_back({{"file", dataFileName(n)},
                            {"old", fd.oldSource.string()},
                            {"new", fd.newSource.string()},
                            {"kinds", fd.kinds},
                            {"oldLength", fd.oldLength},
                            {"newLength", fd.newLength},
                            {"changes", std::move(changes)},
                            {"uncoveredBytes", fd.uncoveredBytes}});
        }
        out << Json{{"files", list}}.dump(2) << "\n";
    } else {
        for (const auto& [n, fd] : files) {
            const std::string file = dataFileName(n);
            for (const Change& c : fd.changes) {
                std::string where = file + " " + c.kind;
                if (c.record) where += " record " + std::to_string(c.record) + (c.name.empty() ? "" : " \"" + oneLine(c.name) + "\"");
                if (c.what == "changed")
                    out << where << ": " << c.field << ": " << shown(c.oldValue) << " -> " << shown(c.newValue) << "\n";
                else
                    out << where << ": " << c.what << "\n";
            }
            if (fd.oldLength != fd.newLength)
                out << file << ": length " << fd.oldLength << " -> " << fd.newLength << " bytes\n";
            if (fd.uncoveredBytes)
                out << file << ": " << fd.uncoveredBytes << " changed bytes that no field covers\n";
            any = any || !fd.changes.empty() || fd.uncoveredBytes;
        }
        if (files.empty()) err << "tavrel-data: no data file was found in both sets\n";
    }
    return any ? 1 : 0;
}

}  // namespace tavrel::data
