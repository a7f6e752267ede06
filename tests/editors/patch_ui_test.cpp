// The File menu's patches, driven on the real frame: Apply Patch's preview
// (every change with its file, record, field, values and state, the conflicts
// first; Apply only while no conflict remains or they are skipped; Cancel
// writes nothing), its Apply against what `tavrel-data patch apply` writes for
// the same patch and set (with and without skipped conflicts, the bytes of the
// records it leaves alone kept, a backup made, the open window read again),
// Apply refused while a window has unsaved changes, and Export Changes as
// Patch against makePatch of the set compared with and the saved files.
#include "editors/compare/compare_menu.h"
#include "editors/compare/reference_set.h"
#include "editors/monsters/monster_editor.h"
#include "editors/patch/patch_menu.h"
#include "editors/patch/patch_preview.h"
#include "formats/files.h"
#include "formats/patch.h"
#include "tests/editors/editor_test_support.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;
using tavrel::test::TempDir;
using tavrel::test::writeBytes;

const GameVersion kVersion{2, 1};

using tavrel::test::fileText;
using tavrel::test::shellQuote;

std::map<std::string, Bytes> snapshot(const fs::path& dir) {
    std::map<std::string, Bytes> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = readBytes(e.path());
    return out;
}

// The untouched game: four monsters with distinct hit points, strengths and
// third resistances.
std::vector<MonsterSpec> untouched() {
    std::vector<MonsterSpec> m;
    for (const char* n : {"Goblin", "Orc", "Troll", "Wraith"}) m.push_back(MonsterSpec{.name = n});
    for (std::size_t k = 0; k < m.size(); ++k) {
        m[k].hits = static_cast<std::int16_t>(100 + k);
        m[k].strength = static_cast<std::int16_t>(50 + k);
        m[k].resistances[2] = static_cast<std::int16_t>(10 + k);
    }
    return m;
}

// Mod A: Goblin's and Orc's and Troll's hit points, Troll's third resistance,
// and Wraith renamed Wight with another strength.
std::vector<MonsterSpec> modA() {
    std::vector<MonsterSpec> m = untouched();
    m[0].hits = 200;
    m[1].hits = 201;
    m[2].hits = 202;
    m[2].resistances[2] = 40;
    m[3].name = "Wight";
    m[3].strength = 77;
    return m;
}

// A friend's install holding mod B: Orc's hit points as mod A has them
// (already applied), Troll's hit points otherwise (a conflict; its resistance
// untouched, so that change applies) and Wraith renamed Spectre (both of
// Wraith's changes conflict).
std::vector<MonsterSpec> modB() {
    std::vector<MonsterSpec> m = untouched();
    m[1].hits = 201;
    m[2].hits = 555;
    m[3].name = "Spectre";
    return m;
}

void writeSet(const fs::path& dir, const std::vector<MonsterSpec>& monsters) {
    writeBytes(dir / "tdata5.tvl", monsterFile(2, 1, monsters).bytes);
    writeBytes(dir / "tdata3.tvl", itemFile(2, 1, {{"Dagger", 1}}));
    writeBytes(dir / "tdata19.tvl", descriptionFile({"x"}));
}

// The preview's rows as text, column by column.
QList<QStringList> rowTexts(const PatchPreview& p) {
    const QAbstractItemModel* m = p.ChangeList->model();
    QList<QStringList> out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < PatchPreview::ColumnCount; ++c) row << m->index(r, c).data().toString();
        out << row;
    }
    return out;
}

class PatchUiTest : public EditorTest {
protected:
    void TearDown() override {
        runPatchFileDialog = previousDialog_;
        ReferenceSet::instance().stop();
        EditorTest::TearDown();
    }

    // The patch of mod A against the untouched game, as the data command makes it.
    fs::path patchOfModA() {
        writeSet(untouched_.path(), untouched());
        writeSet(modA_.path(), modA());
        const fs::path file = scratch_.path() / "mod-a.tvpatch";
        const std::string cmd = shellQuote(TAVREL_DATA_EXE) + " patch make --game 2 --game2-version 1 " +
                                shellQuote(untouched_.path().string()) + " " + shellQuote(modA_.path().string()) +
                                " -o " + shellQuote(file.string()) + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return file;
    }

    // `tavrel-data patch apply` of `patchFile` to a copy of the game set;
    // returns the copy's directory and the command's exit status.
    int commandApply(const fs::path& patchFile, bool skip) {
        for (const auto& e : fs::directory_iterator(game_.path()))
            fs::copy_file(e.path(), byCommand_.path() / e.path().filename(), fs::copy_options::overwrite_existing);
        const std::string cmd = shellQuote(TAVREL_DATA_EXE) + " patch apply --game 2 --game2-version 1 " +
                                shellQuote(byCommand_.path().string()) + " " + shellQuote(patchFile.string()) +
                                (skip ? " --skip-conflicts" : "") + " >/dev/null 2>&1";
        const int raw = std::system(cmd.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    QAction* item(const char* name) const { return frame_->findChild<QAction*>(QString::fromLatin1(name)); }

    // Triggers `action` with `file` chosen in its file chooser. While it runs,
    // the preview that opens goes to `onPreview` (which must close it) and every
    // message box is answered with `answer`. Returns the messages' texts.
    QStringList run(QAction* action, const fs::path& file, const std::function<void(PatchPreview&)>& onPreview,
                    QMessageBox::StandardButton answer = QMessageBox::Ok) {
        chooserOpened_ = 0;
        runPatchFileDialog = [this, file](QFileDialog&) {
            ++chooserOpened_;
            return QString::fromStdString(file.string());
        };
        QStringList texts;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->property("answered").toBool()) return;
            modal->setProperty("answered", true);
            if (auto* preview = qobject_cast<PatchPreview*>(modal)) {
                ++previews_;
                onPreview(*preview);
                if (preview->isVisible()) preview->reject();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                if (QAbstractButton* b = box->button(answer)) b->click();
                else box->reject();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
        });
        timer.start();
        action->trigger();
        timer.stop();
        QApplication::processEvents();
        return texts;
    }

    TempDir untouched_, modA_, byCommand_, scratch_;
    int chooserOpened_ = 0, previews_ = 0;
    std::function<QString(QFileDialog&)> previousDialog_ = runPatchFileDialog;
};

// The friend's set against mod A's patch: every change in a row with its
// values and state, the conflicts first; Apply waits for the conflicts to be
// skipped; Cancel writes nothing and makes no backup.
TEST_F(PatchUiTest, PreviewListsEveryChangeConflictsFirstAndCancelWritesNothing) {
    const fs::path patchFile = patchOfModA();
    writeSet(game_.path(), modB());
    const auto before = snapshot(game_.path());
    start(2, 1);

    QList<QStringList> rows;
    QString whyTroll;
    bool applyAtStart = true, applyWhenSkipped = false, applyWhenUnskipped = true;
    const QStringList said = run(item("ApplyPatchAction"), patchFile, [&](PatchPreview& p) {
        rows = rowTexts(p);
        whyTroll = p.ChangeList->model()->index(0, 0).data(Qt::ToolTipRole).toString();
        applyAtStart = p.ApplyPatchButton->isEnabled();
        p.SkipConflicts->setChecked(true);
        applyWhenSkipped = p.ApplyPatchButton->isEnabled();
        p.SkipConflicts->setChecked(false);
        applyWhenUnskipped = p.ApplyPatchButton->isEnabled();
        p.CancelPatchButton->click();
    });
    EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
    EXPECT_EQ(previews_, 1);
    const QList<QStringList> expected{
        {"tdata5.tvl", "3 Troll", "HitPoints", "555", "102", "202", "conflict"},
        {"tdata5.tvl", "4 Wraith", "Name", "Spectre", "Wraith", "Wight", "conflict"},
        {"tdata5.tvl", "4 Wraith", "Strength", "53", "53", "77", "conflict"},
        {"tdata5.tvl", "1 Goblin", "HitPoints", "100", "100", "200", "apply"},
        {"tdata5.tvl", "2 Orc", "HitPoints", "201", "101", "201", "already applied"},
        {"tdata5.tvl", "3 Troll", "Resistances[3]", "12", "12", "40", "apply"},
    };
    // The conflicts come first; within each group the patch's order.
    ASSERT_EQ(rows.size(), expected.size());
    for (int r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], expected[r]) << "row " << r << ": " << rows[r].join('|').toStdString();
    EXPECT_EQ(whyTroll, QStringLiteral("here 555"));
    EXPECT_FALSE(applyAtStart);
    EXPECT_TRUE(applyWhenSkipped);
    EXPECT_FALSE(applyWhenUnskipped);

    EXPECT_EQ(snapshot(game_.path()), before);
    EXPECT_FALSE(fs::exists(install_.path() / "tdata5.bak"));
}

struct ApplyCase {
    const char* label;
    std::vector<MonsterSpec> (*friendSet)();
    bool skip;
    bool windowOpen;  // the monster editor open (it must read the files again)
};
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.label; }

class PatchApplyTest : public PatchUiTest, public ::testing::WithParamInterface<ApplyCase> {};

std::vector<MonsterSpec> untouchedButOrc() {
    std::vector<MonsterSpec> m = untouched();
    m[1].hits = 201;
    return m;
}

const ApplyCase kApplyCases[] = {
    {"NoConflictWindowOpen", untouchedButOrc, false, true},
    {"ConflictsSkipped", modB, true, false},
};
INSTANTIATE_TEST_SUITE_P(Sets, PatchApplyTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The editor's Apply writes the bytes `tavrel-data patch apply` writes for the
// same patch and set: only the changes to apply differ from the set as it
// was, the backup holds the set as it was, and an open window shows the new
// values.
TEST_P(PatchApplyTest, ApplyWritesWhatTheDataCommandWrites) {
    const ApplyCase& c = GetParam();
    const fs::path patchFile = patchOfModA();
    const std::vector<MonsterSpec> friendSet = c.friendSet();
    writeSet(game_.path(), friendSet);
    const BuiltFile original = monsterFile(2, 1, friendSet);
    ASSERT_EQ(commandApply(patchFile, c.skip), 0);
    start(2, 1);
    MonsterEditor* w = nullptr;
    if (c.windowOpen) {
        const QStringList said = press(QStringLiteral("MonsterEditorButton"));
        ASSERT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        w = window<MonsterEditor>();
        ASSERT_TRUE(w);
        pick(w->ListofMonsters, 1);
        EXPECT_EQ(w->HitsText->text(), QStringLiteral("100"));
    }

    const QStringList said = run(item("ApplyPatchAction"), patchFile, [&](PatchPreview& p) {
        if (c.skip) p.SkipConflicts->setChecked(true);
        ASSERT_TRUE(p.ApplyPatchButton->isEnabled());
        p.ApplyPatchButton->click();
    });
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("The patch was applied"))) << said[0].toStdString();
    EXPECT_EQ(said[0].contains(QStringLiteral("conflicting")), c.skip) << said[0].toStdString();

    EXPECT_EQ(snapshot(game_.path()), snapshot(byCommand_.path()));
    // Against the set as it was, only the fields applied differ: before
    // Wraith's header byte for byte, after it shifted by how much its name grew.
    const Bytes now = readBytes(gameFile("tdata5.tvl"));
    const std::string oldName = friendSet[3].name, newName = c.skip ? oldName : modA()[3].name;
    const std::size_t wraith = original.fixedPart[3], header = wraith - oldName.size() - 4;
    ASSERT_EQ(now.size() + oldName.size(), original.bytes.size() + newName.size());
    EXPECT_EQ(std::string(now.begin() + long(header + 3), now.begin() + long(header + 3 + newName.size())), newName);
    std::vector<std::size_t> differing;
    for (std::size_t p = 1; p < header; ++p)
        if (now[p - 1] != original.bytes[p - 1]) differing.push_back(p);
    for (std::size_t p = wraith; p <= original.bytes.size(); ++p)
        if (now[p - 1 + newName.size() - oldName.size()] != original.bytes[p - 1]) differing.push_back(p);
    const MonsterOffsets at(2);
    std::vector<std::size_t> expected{original.fixedPart[0] + at.hits};  // Goblin's hit points
    if (!c.skip) expected.push_back(original.fixedPart[2] + at.hits);     // Troll's
    expected.push_back(original.fixedPart[2] + at.resistances + 2 * 2);   // Troll's third resistance
    if (!c.skip) expected.push_back(wraith + at.strength);                // Wraith's strength
    EXPECT_EQ(differing, expected);
    EXPECT_EQ(readBytes(gameFile("tdata3.tvl")), itemFile(2, 1, {{"Dagger", 1}}));
    // Backed up as opening an editor backs up.
    EXPECT_EQ(readBytes(install_.path() / "tdata5.bak"), original.bytes);

    if (w) {
        EXPECT_FALSE(w->isWindowModified());
        pick(w->ListofMonsters, 1);
        EXPECT_EQ(w->HitsText->text(), QStringLiteral("200"));
        EXPECT_EQ(w->ListofMonsters->item(w->ListofMonsters->rowOf(4))->text(), QString::fromStdString(newName));
    }
}

// With a window holding unsaved changes nothing is chosen or read: the message
// names the window, and no file changes.
TEST_F(PatchUiTest, ApplyIsRefusedWhileAWindowHasUnsavedChanges) {
    const fs::path patchFile = patchOfModA();
    writeSet(game_.path(), untouched());
    start(2, 1);
    ASSERT_TRUE(press(QStringLiteral("MonsterEditorButton")).isEmpty());
    MonsterEditor* w = window<MonsterEditor>();
    ASSERT_TRUE(w);
    pick(w->ListofMonsters, 2);
    typeAndLeave(w->StrengthText, QStringLiteral("99"));
    ASSERT_TRUE(w->isWindowModified());
    const auto before = snapshot(game_.path());

    const QStringList said = run(item("ApplyPatchAction"), patchFile, [](PatchPreview& p) { p.ApplyPatchButton->click(); });
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("\"Monster Editor\" has unsaved changes"))) << said[0].toStdString();
    EXPECT_EQ(chooserOpened_, 0);
    EXPECT_EQ(previews_, 0);
    EXPECT_EQ(snapshot(game_.path()), before);
    EXPECT_TRUE(w->isWindowModified());
}

// A patch that cannot be read, is for the other version or names a field the
// kind lacks: one message saying so, no preview, nothing written.
TEST_F(PatchUiTest, APatchThatCannotBeAppliedIsSaidAndWritesNothing) {
    writeSet(game_.path(), untouched());
    const auto before = snapshot(game_.path());
    start(2, 1);
    const std::string head = R"({"format": "tavrel-patch", "formatVersion": 1, )";
    const struct {
        const char* label;
        std::string text;
        const char* says;
    } cases[] = {
        {"not JSON", "{\"format\": ", "the patch is not valid JSON"},
        {"Tavrel I", head + R"("game": 1, "changes": []})", "is a patch for Tavrel I; the files in use are Tavrel II."},
        {"no such field",
         head + R"("game": 2, "game2Version": 1, "changes": [{"file": "tdata5.tvl", "kind": "monsters", "record": 1, )"
                R"("name": "Goblin", "field": "Nonsense", "from": 1, "to": 2}]})",
         "monsters have no field \"Nonsense\""},
    };
    for (const auto& c : cases) {
        const fs::path file = scratch_.path() / "bad.tvpatch";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        previews_ = 0;
        const QStringList said = run(item("ApplyPatchAction"), file, [](PatchPreview& p) { p.ApplyPatchButton->click(); });
        ASSERT_EQ(said.size(), 1) << c.label << ": " << said.join('|').toStdString();
        EXPECT_TRUE(said[0].contains(QString::fromStdString(c.says))) << c.label << ": " << said[0].toStdString();
        EXPECT_EQ(previews_, 0) << c.label;
        EXPECT_EQ(snapshot(game_.path()), before) << c.label;
    }
    EXPECT_FALSE(fs::exists(install_.path() / "tdata5.bak"));
}

// Another program saves the monster file between the preview and Apply: nothing
// is written, the message names the file, and no success is claimed.
TEST_F(PatchUiTest, AFileChangedOnDiskAfterThePreviewIsNotOverwritten) {
    const fs::path patchFile = patchOfModA();
    writeSet(game_.path(), untouchedButOrc());
    start(2, 1);
    const fs::path monsters = gameFile("tdata5.tvl");
    Bytes theirs = readBytes(monsters);
    theirs.back() ^= 1;
    setSaveFault([&](SaveCall call) {
        if (call == SaveCall::CheckUnchanged) writeBytes(monsters, theirs);
        return 0;
    });
    const QStringList said = run(item("ApplyPatchAction"), patchFile, [](PatchPreview& p) { p.ApplyPatchButton->click(); });
    setSaveFault({});
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("tdata5.tvl changed on disk"))) << said[0].toStdString();
    EXPECT_EQ(readBytes(monsters), theirs);
}

// Export is there only while a set is compared with. It asks the window with
// unsaved changes to save them, and writes the patch of the set compared with
// against the saved files, as makePatch makes it of the two directories.
TEST_F(PatchUiTest, ExportWritesThePatchOfTheComparedSetAgainstTheSavedFiles) {
    writeSet(untouched_.path(), untouched());
    writeSet(game_.path(), modA());
    start(2, 1);
    QAction* exportItem = item("ExportPatchAction");
    ASSERT_TRUE(exportItem);
    EXPECT_FALSE(exportItem->isEnabled());
    ASSERT_TRUE(press(QStringLiteral("MonsterEditorButton")).isEmpty());
    MonsterEditor* w = window<MonsterEditor>();
    ASSERT_TRUE(w);
    bool compared = false;
    const QStringList refused =
        app::test::answerMessageBoxes([&] { compared = compareWithDirectory(frame_.get(), untouched_.path()); });
    ASSERT_TRUE(compared) << refused.join('|').toStdString();
    EXPECT_TRUE(exportItem->isEnabled());
    // The set compared with is the one read when it was chosen, whatever its
    // directory holds later.
    TempDir asChosen;
    writeSet(asChosen.path(), untouched());
    writeSet(untouched_.path(), modB());
    pick(w->ListofMonsters, 2);
    typeAndLeave(w->StrengthText, QStringLiteral("99"));  // unsaved until Export asks

    const fs::path out = scratch_.path() / "exported.tvpatch";
    const QStringList said = run(exportItem, out, [](PatchPreview&) {}, QMessageBox::Yes);
    // The window's own Save: its question and its confirmation; then the export's.
    ASSERT_EQ(said.size(), 3) << said.join('|').toStdString();
    EXPECT_EQ(said[0], QStringLiteral("Do you REALLY want to save your changes?"));
    EXPECT_TRUE(said[2].startsWith(QString::fromStdString(out.string()) + QStringLiteral(" holds the 7 changes ")))
        << said[2].toStdString();
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_EQ(chooserOpened_, 1);

    std::vector<std::string> notes;
    ReadWarnings warnings;
    const patch::Patch expected = patch::makePatch(asChosen.path(), game_.path(), kVersion, {}, notes, warnings);
    EXPECT_EQ(fileText(out), patch::writePatch(expected));
    // The saved edit is in it.
    const patch::Patch written = patch::readPatch(fileText(out));
    bool orcStrength = false;
    for (const patch::Change& ch : written.changes)
        orcStrength = orcStrength || (ch.record == 2 && ch.field == "Strength" && ch.to == 99);
    EXPECT_TRUE(orcStrength) << fileText(out);

    ReferenceSet::instance().stop();
    EXPECT_FALSE(exportItem->isEnabled());
}

}  // namespace
}  // namespace tavrel::editors::test
