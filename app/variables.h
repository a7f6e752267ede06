// The program-wide state shared by every window: the settings, the directory in
// use, the first record positions, the progress counters and the in-memory tables.
#pragma once

#include "formats/characters.h"
#include "formats/confinement.h"
#include "formats/customiser.h"
#include "formats/descriptions.h"
#include "formats/guilds_races.h"
#include "formats/items.h"
#include "formats/monsters.h"
#include "formats/spells.h"
#include "formats/store.h"

#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::app {

// Text of a directory setting that has not been chosen.
inline const QString kNoDirectory = QStringLiteral("None");

// The in-memory tables of every editor. The title screen empties them all each
// time it becomes active, by replacing the whole struct with a fresh one, so an
// editor always starts from a fresh read of its file. An editor adds its table
// here as one member, e.g. `tavrel::MonsterTable MonsterTable;`; nothing else has
// to change for it to be emptied.
struct Tables {
    tavrel::MonsterTable MonsterTable;
    // The character editor's characters; its item list (name, number and charges
    // of every item) shares ItemTable with the item editor, and its companion
    // list MonsterTable with the monster editor (one editor is open at a time).
    tavrel::CharacterFile CharacterTable;
    tavrel::ItemTable ItemTable;
    tavrel::StoreTable StoreTable;
    tavrel::ConfinementTable ConfinementTable;
    tavrel::SpellTable SpellTable;
    tavrel::DescriptionTable SpellDescriptions;
    tavrel::GuildTable GuildTable;
    tavrel::RaceTable RaceTable;
    // The customiser's name tables of the monster, item and spell files and, for
    // Tavrel II, their three description tables.
    tavrel::CustomiserData CustomiserData;
    // The transfer window's names of the source and destination slots (30 raw
    // bytes each), index 0 standing for slot 1.
    std::vector<std::string> SourceCharacterNames;
    std::vector<std::string> DestinationCharacterNames;
};

struct Variables {
    // Persisted settings (see AppSettings).
    QString InstallDirectory;                // the current directory at start-up
    QString GameIDirectory = kNoDirectory;   // "Tavrel Directory"
    QString GameIIDirectory = kNoDirectory;  // "Tavrel 2 Directory"
    qint16 GameVersion = 0;                  // 0 none chosen, 1 Tavrel I, 2 Tavrel II
    bool LevelEdit = false;                  // character levels may be edited
    qint16 GameIIVersion = 1;                // 1: Tavrel II 1.85 and later; added to some file positions

    // The game directory in use, without a trailing separator; empty at start.
    QString DataDirectory;

    // 1-based file positions of the first monster, item and spell record; 0 until
    // the title screen is activated with a version and its directory chosen.
    qint32 MonsterStartPosition = 0;
    qint32 ItemStartPosition = 0;
    qint32 SpellStartPosition = 0;

    // The progress window's counters, in bytes of the data read or written.
    qint32 ProgressTotal = 0;
    qint32 ProgressDone = 0;

    Tables tables;
};

// The one instance, alive for the whole run.
Variables& variables();

// Empties every in-memory table.
void emptyTables();

// Each editor sets the directory in use when it loads: the Tavrel II directory,
// or the Tavrel I directory when Tavrel I is edited.
void setDataDirectoryForEditor();

// QString paths to and from the file system's form.
std::filesystem::path toPath(const QString& path);
QString fromPath(const std::filesystem::path& path);

// The directory in use as a file system path. A data file's path is the
// directory, a separator and the file name, so an empty directory names the root.
std::filesystem::path dataDirectoryPath();
std::filesystem::path installDirectoryPath();

}  // namespace tavrel::app
