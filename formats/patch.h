// Patches: the changed fields between two data sets as one JSON document (a
// .tvpatch file), checked against another set and applied to all its files or
// to none. The data command's `patch` and the editor's Apply Patch preview use
// this; the comparison is formats/compare.h's.
//
//     {"format": "tavrel-patch", "formatVersion": 1, "game": 2, "game2Version": 1,
//      "changes": [{"file": "tdata5.tvl", "kind": "monsters", "record": 3,
//                   "name": "Orc", "field": "HitPoints", "from": 120, "to": 150}, ...]}
//
// One change per field: `record` numbers the records as the dump does, `name`
// is the record's name in the set the patch was made from (a store or
// confinement entry: the name of the item or monster it belongs to; a
// description: none), `field` names the field as the CSV headings do
// ("Resistances[3]", "ItemSlots[2].Charges"), `from` and `to` are values as
// the dump shows them (money as "1234.5", text as UTF-8). A rename is a change
// of "Name" (its NameLength follows). Only fields the kind's writer stores are
// in a patch; bytes no field covers never are.
//
//     Patch p = readPatch(text);                 // throws PatchError
//     FilesAsRead read;
//     Plan plan;
//     { RememberReads reads(read); plan = planPatch(p, dir, warnings); }  // every change: apply, already applied or conflict
//     Applied done = applyPlan(plan, read, skipConflicts);               // every file written, or none
#pragma once

#include "formats/compare.h"
#include "formats/file_set.h"
#include "formats/file_watch.h"
#include "formats/read_warning.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::patch {

using Json = nlohmann::ordered_json;

inline constexpr const char* kFormat = "tavrel-patch";
inline constexpr int kFormatVersion = 1;

// A patch that cannot be read or does not fit the set: one line saying what.
struct PatchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A data file that cannot be read.
struct PatchFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Change {
    std::string file;  // "tdata5.tvl"
    std::string kind;  // "monsters"
    std::size_t record = 0;
    std::optional<std::string> name;
    std::string field;  // "HitPoints", "Resistances[3]"
    Json from, to;

    // "tdata5.tvl monsters record 3 \"Orc\"" (the name as given)
    std::string where() const;
};

struct Patch {
    GameVersion version;
    std::vector<Change> changes;
};

// Reads a patch; throws PatchError for malformed JSON, another format or
// version, a change that lacks a member or has one of the wrong type, an
// unknown kind or a file that is not the kind's.
Patch readPatch(std::string_view text);
// The patch as JSON text, two-space indented, ending in a line end.
std::string writePatch(const Patch& patch);

// The patch of every field the writers store that differs between the set in
// oldDir and the one in newDir (all kinds, or those named). Records only one
// set holds cannot be patched: each such run is named in `notes`.
Patch makePatch(const std::filesystem::path& oldDir, const std::filesystem::path& newDir, const GameVersion& v,
                const std::vector<std::string>& kinds, std::vector<std::string>& notes, ReadWarnings& warnings);
// The same from a set held in memory (data file number -> the file's bytes;
// `oldName` names it in notes) to the set in newDir. A kind whose file the
// old set lacks is left out with a note (or, when named, is a
// PatchFileError).
Patch makePatch(const std::map<int, Bytes>& oldFiles, const std::string& oldName,
                const std::filesystem::path& newDir, const GameVersion& v, const std::vector<std::string>& kinds,
                std::vector<std::string>& notes, ReadWarnings& warnings);

enum class State { Apply, AlreadyApplied, Conflict };
const char* stateText(State s);  // "apply", "already applied", "conflict"

struct PlannedChange {
    std::size_t change = 0;  // index into the patch's changes
    State state = State::Apply;
    Json here;               // the value the set holds (null when the record is missing)
    std::optional<std::string> hereName;  // the record's name in the set, when it has one
    std::string conflict;    // why it conflicts: "here 135", "here record 3 is \"Goblin\""
};

// Every file the patch touches, as read, and the state of every change.
struct Plan {
    Patch patch;
    std::filesystem::path dir;
    std::vector<PlannedChange> changes;  // in the patch's order
    std::vector<std::pair<std::filesystem::path, Bytes>> files;  // by file number, as read
    bool hasConflicts() const;
};

// Reads the files the patch touches in `dir` and checks every change three
// ways: the value here is `from` (apply), `to` (already applied), or neither,
// or the record holds another name than the patch's (a conflict). Throws
// PatchError for a patch of another game or version, an unknown field, a
// field the writer never stores or a value outside its field, and
// PatchFileError when a file cannot be read.
Plan planPatch(const Patch& patch, const std::filesystem::path& dir, ReadWarnings& warnings);

// The new content of every file with a change to apply (conflicts left out
// when skipConflicts, else a plan with conflicts is refused), written through
// each kind's writer and renames through the customiser's. Throws PatchError
// for a value or a name a writer refuses.
std::vector<FileContent> buildPatchedFiles(const Plan& plan, bool skipConflicts);

// The save of a patch: buildPatchedFiles, then `beforeWriting` (the editor's
// backups; a failure it returns stops the save), then every file written
// together or none, each first checked against `read` (what planPatch read,
// remembered by a RememberReads around it).
struct Applied {
    std::vector<FileContent> files;  // the patched files (none: nothing to apply)
    Status status;                   // the save's outcome; nothing was written when it failed
    // The files another program changed since planPatch read them (the save
    // then failed and wrote nothing).
    std::vector<std::filesystem::path> changedOnDisk;
};
Applied applyPlan(const Plan& plan, FilesAsRead& read, bool skipConflicts,
                  const std::function<Status(const std::vector<FileContent>&)>& beforeWriting = {});

// One patch holding both. A field both change to different values is a
// conflict unless prefer is 'A' or 'B'; conflicts are listed as lines and the
// result is then empty. Throws PatchError for patches of different games.
struct MergeResult {
    Patch patch;
    std::vector<std::string> conflicts;
};
MergeResult mergePatches(const Patch& a, const Patch& b, char prefer = 0);

// A value as a line shows it (text without quotes, control characters as \xNN).
std::string shownValue(const Json& j);

}  // namespace tavrel::patch
