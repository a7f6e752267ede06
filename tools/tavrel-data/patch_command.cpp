// tavrel-data patch make|apply|merge: patches between data sets (formats/patch.h).
//
//   tavrel-data patch make  --game 1|2 [--game2-version 0|1] OLDDIR NEWDIR [KIND...] [-o FILE]
//   tavrel-data patch apply --game 1|2 [--game2-version 0|1] DIR PATCH [--dry-run] [--skip-conflicts]
//   tavrel-data patch merge A B [-o FILE] [--prefer A|B]
//
// Exit status: 0 done (or nothing to do); 1 a file that cannot be read or
// written; 2 a bad patch or bad input; 3 a file changed on disk meanwhile
// (nothing written); 4 conflicts (nothing written).
#include "patch_command.h"

#include "kind.h"

#include "formats/patch.h"

#include <iostream>
#include <memory>

namespace tavrel::data {
namespace {

namespace fs = std::filesystem;
using patch::Patch;
using patch::PatchError;
using patch::PatchFileError;

// The Tavrel II text names the sub-version, since apply compares it too.
std::string versionText(const GameVersion& v) {
    return v.isGameI() ? "Tavrel I" : "Tavrel II (--game2-version " + std::to_string(v.gameIIVersion) + ")";
}

// A parse failure is rethrown as a new PatchError whose message starts with the file name.
Patch loadPatch(const std::string& file) {
    const std::string text = readEditsText(file, "patch");
    try {
        return patch::readPatch(text);
    } catch (const PatchError& e) {
        throw PatchError(file + ": " + e.what());
    }
}

// The patch's text to FILE (replaced whole) or to standard output.
void output(const std::string& text, const std::string& file) {
    // An empty file name means standard output; the stream state is checked after the flush.
    if (file.empty()) {
        std::cout << text << std::flush;
        if (!std::cout) throw PatchFileError("the patch could not be written to the standard output");
        return;
    }
    const Bytes data(text.begin(), text.end());
    const fs::path path(file);
    // A bare file name is written into the current directory. writeOwnFile takes the directory and
    // the name separately.
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (Status s = writeOwnFile(dir, path.filename().string(), data); !s) throw PatchFileError(s.message);
}

void printWarnings(const ReadWarnings& warnings) {
    for (const ReadWarning& w : warnings) std::cerr << "warning: " << w.text() << "\n";
}

// Warnings and notes go to standard error, and the patch text goes to output. Failures arrive as
// exceptions, so the return value is always 0.
int makeCommand(const GameVersion& v, const std::string& oldDir, const std::string& newDir,
                const std::vector<std::string>& kinds, const std::string& file) {
    std::vector<std::string> notes;
    ReadWarnings warnings;
    const Patch p = patch::makePatch(oldDir, newDir, v, kinds, notes, warnings);
    printWarnings(warnings);
    for (const std::string& n : notes) std::cerr << "tavrel-data: " << n << "\n";
    output(patch::writePatch(p), file);
    return 0;
}

int applyCommand(const GameVersion& v, const std::string& dir, const std::string& file, bool dryRun,
                 bool skipConflicts) {
    const Patch p = loadPatch(file);
    // The game must always match; the sub-version is compared only for Tavrel II.
    if (p.version.game != v.game || (!v.isGameI() && p.version.gameIIVersion != v.gameIIVersion))
        throw PatchError("the patch is for " + versionText(p.version) + ", not " + versionText(v));
    FilesAsRead read;
    patch::Plan plan;
    {
        RememberReads reads(read);
        ReadWarnings warnings;
        // The warnings are printed before the exception goes on, so they are not lost when
        // planning fails.
        try {
            plan = patch::planPatch(p, dir, warnings);
        } catch (...) {
            printWarnings(warnings);
            throw;
        }
        printWarnings(warnings);
    }
    bool conflicts = false;
    // Every conflict is printed to standard output before deciding; the summary goes to standard
    // error.
    for (const patch::PlannedChange& pc : plan.changes)
        if (pc.state == patch::State::Conflict) {
            const patch::Change& c = p.changes[pc.change];
            std::cout << c.where() << ": " << c.field << ": patch " << patch::shownValue(c.from) << " -> "
                      << patch::shownValue(c.to) << ", " << pc.conflict << "\n";
            conflicts = true;
        }
    // Unless --skip-conflicts is given, any conflict stops the command before anything is built or
    // written.
    if (conflicts && !skipConflicts) {
        std::cout << std::flush;
        std::cerr << "tavrel-data: the patch conflicts with " << dir
                  << "; nothing was written (--skip-conflicts applies the rest)\n";
        return 4;
    }
    auto printApplied = [&] {
        for (const patch::PlannedChange& pc : plan.changes)
            if (pc.state == patch::State::Apply) {
                const patch::Change& c = p.changes[pc.change];
                std::cout << c.where() << ": " << c.field << ": " << patch::shownValue(c.from) << " -> "
                          << patch::shownValue(c.to) << "\n";
            }
        std::cout << std::flush;
    };
    // A dry run never reaches applyPlan and returns 0 once its lines are printed.
    if (dryRun) {
        patch::buildPatchedFiles(plan, skipConflicts);  // what a writer refuses is refused here too
        printApplied();
        return 0;
    }
    const patch::Applied done = patch::applyPlan(plan, read, skipConflicts);
    // A file changed on disk gives exit status 3 with the names listed; any other failure gives 1
    // with the status message.
    if (!done.status) {
        std::cout << std::flush;
        if (!done.changedOnDisk.empty()) {
            std::string names;
            for (const auto& f : done.changedOnDisk) names += (names.empty() ? "" : ", ") + f.string();
            std::cerr << "tavrel-data: " << names
                      << " changed by another program while the patch was being applied; nothing was written\n";
            return 3;
        }
        std::cerr << "tavrel-data: " << done.status.message << "\n";
        return 1;
    }
    // The applied lines are printed only after the save succeeded.
    printApplied();
    return 0;
}

int mergeCommand(const std::string& a, const std::string& b, const std::string& prefer, const std::string& file) {
    // --prefer is passed as its first character, 'A' or 'B', or as 0 when it is not given.
    const patch::MergeResult r = patch::mergePatches(loadPatch(a), loadPatch(b), prefer.empty() ? 0 : prefer[0]);
    // Any conflict that remains means nothing is written and the exit status is 4.
    if (!r.conflicts.empty()) {
        for (const std::string& c : r.conflicts) std::cerr << c << "\n";
        std::cerr << "tavrel-data: " << r.conflicts.size()
                  << (r.conflicts.size() == 1 ? " field is" : " fields are")
                  << " changed differently by the two patches; nothing was written (--prefer A or --prefer B says "
                     "which wins)\n";
        return 4;
    }
    output(patch::writePatch(r.patch), file);
    return 0;
}

}  // namespace

// One Options struct serves all three subcommands. dir and otherDir are OLDDIR and NEWDIR for
// make, DIR for apply (with patchFile), and A and B for merge.
std::function<std::optional<int>()> addPatch(CLI::App& app) {
    struct Options {
        int game = 0, game2Version = 1;
        std::string dir, otherDir, patchFile, output, prefer;
        std::vector<std::string> kinds;
        bool dryRun = false, skipConflicts = false;
        CLI::App *patch = nullptr, *make = nullptr, *apply = nullptr, *merge = nullptr;
    };
    auto o = std::make_shared<Options>();
    o->patch = app.add_subcommand(
        "patch", "Make a patch of the changed fields between two sets, apply one to a set (with its conflicts "
                 "shown), or merge two into one. A patch is a JSON file (.tvpatch).");
    // Exactly one of make, apply or merge must follow "patch".
    o->patch->require_subcommand(1);
    // Only make and apply take a game version; merge reads none.
    auto addVersion = [o](CLI::App* sub) {
        sub->add_option("--game", o->game, "Game version: 1 (Tavrel I) or 2 (Tavrel II)")
            ->required()
            ->check(CLI::IsMember({1, 2}));
        sub->add_option("--game2-version", o->game2Version,
                        "Tavrel II sub-version: extra header bytes of the monster and item files (default 1)")
            ->check(CLI::IsMember({0, 1}));
    };
    o->make = o->patch->add_subcommand(
        "make", "Write the patch of every field that differs between OLDDIR and NEWDIR (a file missing as "
                "tdataN.tvl is read from tdataN.bak). Exit status 0 written, 1 a file could not be read, 2 bad input.");
    addVersion(o->make);
    o->make->add_option("OLDDIR", o->dir, "The set the patch starts from (the untouched game, say)")->required();
    o->make->add_option("NEWDIR", o->otherDir, "The changed set (the mod)")->required();
    o->make->add_option("KIND", o->kinds, "Only these kinds (all by default)");
    o->make->add_option("-o", o->output, "Write the patch to this file instead of the standard output");
    o->apply = o->patch->add_subcommand(
        "apply", "Check every change of PATCH against DIR (the value here is the patch's from: applied; its to: "
                 "already applied; neither, or the record holds another name: a conflict), print one line per "
                 "conflict and per change applied, and save every file together, or none. Exit status 0 applied "
                 "or nothing to do, 1 a file could not be read or written, 2 a bad patch or bad input, 3 a file "
                 "changed on disk meanwhile, 4 conflicts (nothing written).");
    addVersion(o->apply);
    o->apply->add_option("DIR", o->dir, "The data directory to patch")->required();
    o->apply->add_option("PATCH", o->patchFile, "The patch file")->required();
    o->apply->add_flag("--dry-run", o->dryRun, "Print the same lines and write nothing");
    o->apply->add_flag("--skip-conflicts", o->skipConflicts, "Apply the changes that do not conflict");
    o->merge = o->patch->add_subcommand(
        "merge", "Write one patch holding both A and B. A field both change to different values is a conflict "
                 "(listed on standard error, exit status 4, nothing written) unless --prefer says which wins.");
    o->merge->add_option("A", o->dir, "The first patch")->required();
    o->merge->add_option("B", o->otherDir, "The second patch")->required();
    o->merge->add_option("-o", o->output, "Write the patch to this file instead of the standard output");
    o->merge->add_option("--prefer", o->prefer, "Which patch wins a conflict: A or B")->check(CLI::IsMember({"A", "B"}));

    return [o]() -> std::optional<int> {
        if (!o->patch->parsed()) return std::nullopt;
        // The version is built for merge too, but mergeCommand does not use it.
        const GameVersion version{o->game, o->game2Version};
        return reportingFailures([&] {
            try {
                if (o->make->parsed()) return makeCommand(version, o->dir, o->otherDir, o->kinds, o->output);
                if (o->apply->parsed())
                    return applyCommand(version, o->dir, o->patchFile, o->dryRun, o->skipConflicts);
                // Merge is the fallback, since require_subcommand(1) leaves it as the only other
                // choice.
                return mergeCommand(o->dir, o->otherDir, o->prefer, o->output);
            } catch (const PatchError& e) {
                // Turning the PatchError into BadInput gives a bad patch the bad-input exit
                // status, 2.
                throw BadInput(e.what());  // a bad patch is bad input
            }
        });
    };
}

}  // namespace tavrel::data
