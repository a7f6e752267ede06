// The reference set the windows compare their tables with: a directory holding
// a set of the game version in use (an untouched copy of the game), or the kept
// backups of one time. It is read once, when chosen, and kept in memory: the
// editor's own tdataN.bak is replaced whenever an editor opens, so nothing is
// read from the set's files later.
#pragma once

#include "editors/compare/compared_table.h"
#include "formats/bytes.h"
#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/customiser.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/read_warning.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <optional>

namespace tavrel::editors {

// What one set holds, as the editors' readers read it.
struct ReferenceTables {
    GameVersion version;
    std::map<int, Bytes> files;  // data file number -> the file's bytes
    std::optional<MonsterTable> monsters;
    std::optional<ItemTable> items;
    std::optional<SpellTable> spells;
    std::optional<CharacterFile> characters;
    std::optional<GuildTable> guilds;
    std::optional<RaceTable> races;
    std::optional<StoreTable> store;
    std::optional<ConfinementTable> confinement;
    std::optional<CustomiserData> customiser;
};

// The data files a set may hold for the windows that compare.
inline constexpr int kReferenceFiles[] = {1, 2, 3, 4, 5, 6, 15, 19, 20, 31};

class ReferenceSet : public QObject {
    Q_OBJECT
public:
    // The one set of the program.
    static ReferenceSet& instance();

    bool active() const { return tables_ != nullptr; }
    // The directory's name or the backup's time.
    const QString& name() const { return name_; }
    const ReferenceTables* tables() const { return tables_.get(); }
    // Whether the set holds data file N.
    bool has(int file) const { return tables_ && tables_->files.count(file); }

    // Reads the set whose data file N is sources[N] (a missing entry: the set
    // lacks that file) as the game version `version`. On success the set
    // replaces the one compared with and nothing is returned; otherwise the
    // reason, beginning "Cannot compare with ", naming the file, and the set
    // compared with stays.
    std::optional<QString> load(const QString& name, const std::map<int, std::filesystem::path>& sources,
                                const GameVersion& version);
    // Reads the set in `dir` (tdataN.tvl, found without regard to letter case).
    std::optional<QString> loadDirectory(const std::filesystem::path& dir, const GameVersion& version);
    // Reads the kept backups of `time` under installDir/backups: for each file
    // the newest kept at or before that time.
    std::optional<QString> loadBackups(const std::filesystem::path& installDir, const QDateTime& time,
                                       const GameVersion& version);
    void stop();

    // The kept backup of a file name ("tdata5-20261213-204501.bak", "_01" after
    // more of one second): the time it was made, or an invalid time.
    static QDateTime backupTime(const std::filesystem::path& file);
    // The set of one time: for each file the newest kept backup at or before it.
    static std::map<int, std::filesystem::path> backupsAt(const std::filesystem::path& installDir, const QDateTime& time);

signals:
    // A set was chosen or comparing stopped.
    void changed();

private:
    ReferenceSet() = default;
    QString name_;
    std::unique_ptr<ReferenceTables> tables_;
};

// The records of one table of the reference set, or nullptr while it has none:
// referenceRecords(&ReferenceTables::monsters, &MonsterTable::records).
template <class T, class R>
std::function<const std::vector<R>*()> referenceRecords(std::optional<T> ReferenceTables::*table,
                                                        std::vector<R> T::*records) {
    return [table, records]() -> const std::vector<R>* {
        const ReferenceTables* t = ReferenceSet::instance().tables();
        return t && (t->*table) ? &((*(t->*table)).*records) : nullptr;
    };
}

// The bytes of the reference's data file N, or nullptr.
inline const Bytes* referenceFile(int n) {
    const ReferenceTables* t = ReferenceSet::instance().tables();
    if (!t) return nullptr;
    auto it = t->files.find(n);
    return it == t->files.end() ? nullptr : &it->second;
}

// The game version the windows edit now.
GameVersion gameVersionInUse();
// "Tavrel I", "Tavrel II" or "Tavrel II before 1.85", as messages name a version.
QString versionName(const GameVersion& v);

// A window's table of records R against the reference's: its data file N, its
// records, the reference's records, and where the window's file lies.
template <class R>
std::shared_ptr<ComparedTable> comparedTable(int file, std::function<std::vector<R>*()> live,
                                             std::function<const std::vector<R>*()> reference,
                                             std::function<std::filesystem::path()> liveFile) {
    return std::make_shared<ComparedRecords<R>>(
        file, std::move(live), std::move(reference), [file] { return referenceFile(file); }, std::move(liveFile),
        [] { return gameVersionInUse(); });
}

}  // namespace tavrel::editors
