/*
 * Reads a set of data files into memory so the editor windows can compare with it. load links each
 * source under its data-file name in a temporary folder, reads the raw bytes, then runs each table
 * reader whose files are present. The first read error or warning refuses the whole set. Only on
 * full success are the held tables and name replaced and changed emitted. loadDirectory and
 * loadBackups only gather the source map and a name for load. The single instance is made on first
 * use.
 */
#include "editors/compare/reference_set.h"

#include "app/variables.h"
#include "formats/backup_history.h"
#include "formats/files.h"

#include <QRegularExpression>

#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tavrel::editors {
namespace {

// A temporary folder showing a set under the names the readers look for, so a
// set of kept backups reads as a directory does. Removed at the end.
class SetFolder {
public:
    // mkdtemp makes a folder with a unique name from the XXXXXX template; on failure path_ stays
    // empty, which load reports. Each source becomes a symlink under the name its number's readers
    // look for. failed_ keeps only the last link that failed.
    explicit SetFolder(const std::map<int, fs::path>& sources) {
        std::string pattern = (fs::temp_directory_path() / "tavrel-reference-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        path_ = pattern;
        for (const auto& [n, source] : sources) {
            std::error_code ec;
            fs::create_symlink(fs::absolute(source), path_ / dataFileName(n), ec);
            if (ec) failed_ = source.string() + ": " + ec.message();
        }
    }
    ~SetFolder() {
        std::error_code ec;
        // remove_all deletes the links themselves, not the files they point to.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    SetFolder(const SetFolder&) = delete;
    SetFolder& operator=(const SetFolder&) = delete;
    const fs::path& path() const { return path_; }
    const std::string& failed() const { return failed_; }

private:
    fs::path path_;
    std::string failed_;
};

// Names the source's own path, not the link inside the temporary folder.
QString refusal(const fs::path& file, const QString& reason) {
    return QStringLiteral("Cannot compare with %1: %2").arg(QString::fromStdString(file.string()), reason);
}

}  // namespace

QString versionName(const GameVersion& v) {
    if (v.isGameI()) return QStringLiteral("Tavrel I");
    return v.gameIIVersion ? QStringLiteral("Tavrel II") : QStringLiteral("Tavrel II before 1.85");
}

GameVersion gameVersionInUse() {
    const app::Variables& v = app::variables();
    return GameVersion{v.GameVersion, v.GameIIVersion};
}

ReferenceSet& ReferenceSet::instance() {
    // Made on the first call and never deleted.
    static ReferenceSet* set = new ReferenceSet;
    return *set;
}

std::optional<QString> ReferenceSet::load(const QString& name, const std::map<int, fs::path>& sources,
                                          const GameVersion& version) {
    // An empty map is refused before any folder is made.
    if (sources.empty())
        return QStringLiteral("Cannot compare with %1: it holds no data file.").arg(name);
    SetFolder folder(sources);
    if (folder.path().empty()) return QStringLiteral("Cannot compare with %1: no temporary folder can be made.").arg(name);
    if (!folder.failed().empty()) return QStringLiteral("Cannot compare with %1.").arg(QString::fromStdString(folder.failed()));

    // Tables are built in a fresh object, so a refusal anywhere below leaves the held set and its
    // name as they were.
    auto t = std::make_unique<ReferenceTables>();
    t->version = version;
    const QString asVersion = QStringLiteral(" as a %1 file").arg(versionName(version));
    // A file the readers read only with a warning as the version in use is no
    // file of that version (or a damaged one): nothing of it can be compared.
    auto check = [&](int n, const Status& s, const ReadWarnings& warnings) -> std::optional<QString> {
        const fs::path source = sources.at(n);
        if (!s) return refusal(source, QStringLiteral("it cannot be read%1 (%2).").arg(asVersion, QString::fromStdString(s.message)));
        if (!warnings.empty())
            return refusal(source, QStringLiteral("it does not read%1: %2.").arg(asVersion, QString::fromStdString(warnings.front().text())));
        return std::nullopt;
    };
    // Readers get the link's path, while messages name the original source.
    auto path = [&](int n) { return folder.path() / dataFileName(n); };

    // Every present file's bytes are read and kept first, including files no reader below handles
    // alone.
    for (const auto& [n, source] : sources) {
        Bytes bytes;
        if (const Status s = readWholeFile(path(n), bytes); !s)
            return refusal(source, QStringLiteral("it cannot be read (%1).").arg(QString::fromStdString(s.message)));
        t->files[n] = std::move(bytes);
    }
    const int game = version.game;
    if (sources.count(5)) {
        MonsterTable m;
        if (auto bad = check(5, LoadMonsters(path(5), version, m), m.warnings)) return bad;
        t->monsters = std::move(m);
    }
    if (sources.count(3)) {
        ItemTable m;
        if (auto bad = check(3, ItemFileReader(path(3), version, m), m.warnings)) return bad;
        t->items = std::move(m);
    }
    if (sources.count(2)) {
        SpellTable m;
        if (auto bad = check(2, SpellFileReader(path(2), game, m), m.warnings)) return bad;
        t->spells = std::move(m);
    }
    if (sources.count(4)) {
        CharacterFile m;
        if (auto bad = check(4, loadCharacters(path(4), m), m.warnings)) return bad;
        t->characters = std::move(m);
    }
    // File 1 holds both guilds and races. Both readers must pass before either is kept.
    if (sources.count(1)) {
        GuildTable g;
        RaceTable r;
        if (auto bad = check(1, GuildFileReader(path(1), game, g), g.warnings)) return bad;
        if (auto bad = check(1, RaceFileReader(path(1), game, r), r.warnings)) return bad;
        t->guilds = std::move(g);
        t->races = std::move(r);
    }
    // The store reader needs the item count and the confinement reader the monster count, so each
    // runs only after that table loaded. Without file 3, a file 6 is kept as bytes only.
    if (sources.count(6) && t->items) {
        StoreTable s;
        if (auto bad = check(6, ReadStoreEntries(path(6), t->items->ItemCount(), s), s.warnings)) return bad;
        t->store = std::move(s);
    }
    if (sources.count(15) && t->monsters) {
        ConfinementTable c;
        if (auto bad = check(15, ReadConfinement(path(15), t->monsters->MonsterCount(), c), c.warnings)) return bad;
        t->confinement = std::move(c);
    }
    // The customiser's names and descriptions: only when every file it reads is there.
    const bool descriptions = version.isGameI() || (sources.count(19) && sources.count(20) && sources.count(31));
    if (sources.count(2) && sources.count(3) && sources.count(5) && descriptions) {
        CustomiserData d;
        const Status s = loadCustomiser(folder.path(), game, version.gameIIVersion, d);
        if (!s) return QStringLiteral("Cannot compare with %1: %2").arg(name, QString::fromStdString(s.message));
        const ReadWarnings w = d.warnings();
        if (!w.empty())
            return QStringLiteral("Cannot compare with %1: %2 does not read%3.")
                .arg(name, QString::fromStdString(w.front().text()), asVersion);
        t->customiser = std::move(d);
    }

    // The only place where the held set changes on load.
    name_ = name;
    tables_ = std::move(t);
    emit changed();
    return std::nullopt;
}

std::optional<QString> ReferenceSet::loadDirectory(const fs::path& dir, const GameVersion& version) {
    std::map<int, fs::path> sources;
    for (int n : kReferenceFiles)
        if (dataFileExists(dir, dataFileName(n))) sources[n] = dataFilePath(dir, dataFileName(n));
    // A path ending in a separator has an empty filename, so the parent's name is used, then the
    // whole path.
    QString name = QString::fromStdString(dir.filename().string());
    if (name.isEmpty()) name = QString::fromStdString(dir.parent_path().filename().string());
    if (name.isEmpty()) name = QString::fromStdString(dir.string());
    // Refused here so the message names the full directory rather than the short name.
    if (sources.empty())
        return QStringLiteral("Cannot compare with %1: it holds no data file.").arg(QString::fromStdString(dir.string()));
    return load(name, sources, version);
}

QDateTime ReferenceSet::backupTime(const fs::path& file) {
    // Eight digits for the date and six for the time. An optional underscore-number suffix is
    // ignored, so backups made in the same second get equal times.
    static const QRegularExpression form(QStringLiteral("^tdata\\d+-(\\d{8}-\\d{6})(_\\d+)?\\.bak$"));
    const QRegularExpressionMatch m = form.match(QString::fromStdString(file.filename().string()));
    if (!m.hasMatch()) return {};
    return QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
}

// Since backups come oldest first, later matches overwrite earlier ones, leaving the newest at or
// before time. A file with no such backup is left out, and load treats it as missing from the set.
std::map<int, fs::path> ReferenceSet::backupsAt(const fs::path& installDir, const QDateTime& time) {
    std::map<int, fs::path> out;
    for (int n : kReferenceFiles)
        for (const fs::path& p : keptBackups(installDir, n))  // oldest first
            if (const QDateTime t = backupTime(p); t.isValid() && t <= time) out[n] = p;
    return out;
}

std::optional<QString> ReferenceSet::loadBackups(const fs::path& installDir, const QDateTime& time,
                                                 const GameVersion& version) {
    // The set is named by the requested time, not by the backups' own times.
    return load(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), backupsAt(installDir, time), version);
}

void ReferenceSet::stop() {
    // Stopping while nothing is compared emits nothing.
    if (!tables_) return;
    tables_.reset();
    name_.clear();
    emit changed();
}

}  // namespace tavrel::editors
