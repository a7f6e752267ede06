// Recovery copies of unsaved changes: kept while a window has them, removed
// when it has none, kept (dropped) by Close, offered back after a run that was
// killed, and never applied to another directory, game or version.
#include "app/main_form.h"
#include "app/recovery_offer.h"
#include "app/recovery_run.h"
#include "app/title_screen.h"
#include "editors/monsters/monster_editor.h"
#include "editors/recovery_keeper.h"
#include "formats/recovery.h"
#include "tests/editors/editor_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <csignal>

namespace tavrel::editors::test {
namespace {

namespace fs = std::filesystem;
using tavrel::test::readBytes;
using tavrel::test::writeBytes;

const QString kQuestion = QStringLiteral("Do you REALLY want to save your changes?");

std::vector<MonsterSpec> monsters() {
    MonsterSpec a{.name = "zombie"};
    a.hits = 120;
    a.number = 11;
    MonsterSpec b{.name = "Bat"};
    b.hits = 8;
    b.number = 12;
    b.strength = 40;
    MonsterSpec c{.name = "ape"};
    c.number = 13;
    c.hits = 30;
    return {a, b, c};
}

void putI16(Bytes& b, std::size_t pos, std::int16_t v) {
    b[pos - 1] = static_cast<std::uint8_t>(v & 0xFF);
    b[pos] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF);
}

// Runs `action` and, while it runs, presses in every modal box or dialog that
// opens the button named `buttonName` (a QMessageBox without it gets `answer`).
// Returns the texts of the message boxes.
QStringList answering(const std::function<void()>& action, const QString& buttonName,
                      QMessageBox::StandardButton answer = QMessageBox::Ok) {
    QStringList texts;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal->property("answered").toBool()) return;
        modal->setProperty("answered", true);
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box) texts << box->text();
        if (auto* b = modal->findChild<QAbstractButton*>(buttonName)) {
            b->click();
        } else if (box && box->button(answer)) {
            box->button(answer)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    timer.start();
    action();
    timer.stop();
    return texts;
}

class RecoveryTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Only the copies: the run locks of this process stay.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(), ec))
            if (e.path().extension() == ".tvr") fs::remove(e.path());
        built_ = monsterFile(2, 1, monsters());
        writeBytes(gameFile("tdata5.tvl"), built_.bytes);
        writeBytes(gameFile("tdata3.tvl"), itemFile(2, 1, {{"Long Sword", 3}}));
    }

    static fs::path folder() { return app::recoveryFolder(); }
    MonsterEditor* editor() const { return window<MonsterEditor>(); }
    // 1-based position of a field of record k (1-based).
    std::size_t at(std::size_t k, std::size_t offset) const { return built_.fixedPart[k - 1] + offset; }
    std::size_t hitsOf(std::size_t k) const { return at(k, MonsterOffsets(2).hits); }
    std::size_t strengthOf(std::size_t k) const { return at(k, MonsterOffsets(2).strength); }

    // The file as read with Bat's hit points (and, when given, strength) changed.
    Bytes edited(std::int16_t hits, std::optional<std::int16_t> strength = {}) const {
        Bytes b = built_.bytes;
        putI16(b, hitsOf(2), hits);
        if (strength) putI16(b, strengthOf(2), *strength);
        return b;
    }

    std::string copyName() const {
        RecoveryCopy c;
        c.key = key();
        c.window = "MonsterEditor";
        return c.fileName();
    }
    RecoveryKey key() const {
        return RecoveryKey{fs::weakly_canonical(game_.path()).string(), 2, 1};
    }
    // The window's copy as it is on disk now, after the writes handed over.
    std::optional<RecoveryCopy> copyOnDisk() const {
        RecoveryKeeper::waitForWrites();
        RecoveryCopy c;
        if (!fs::exists(fs::symlink_status(folder() / copyName()))) return std::nullopt;
        if (!readRecoveryCopy(folder(), copyName(), c)) return std::nullopt;
        return c;
    }
    // Waits (the event loop running) until the window's copy holds `bytes`.
    std::optional<RecoveryCopy> waitForCopy(const Bytes& bytes, int ms = 6000) const {
        for (int waited = 0; waited < ms; waited += 50) {
            if (auto c = copyOnDisk(); c && c->files.size() == 1 && c->files[0].edited == bytes) return c;
            QTest::qWait(50);
        }
        return copyOnDisk();
    }
    // A copy left by a run that was killed: its run holds no lock.
    RecoveryCopy abandonedCopy(const Bytes& changed, RecoveryKey k = {}) const {
        RecoveryCopy c;
        c.key = k.directory.empty() ? key() : k;
        c.window = "MonsterEditor";
        c.opener = "MonsterEditorButton";
        c.run = "00000000deadbeef";
        c.savedAt = 1'900'000'000;
        c.files.push_back({"tdata5.tvl", built_.bytes, changed});
        return c;
    }

    void openEditor() {
        start(2);
        press(QStringLiteral("MonsterEditorButton"));
        ASSERT_NE(editor(), nullptr);
    }
    void editBat(const QString& hits) {
        pick(editor()->ListofMonsters, 2);
        typeAndLeave(editor()->HitsText, hits);
    }
    QStringList save() { return click(editor()->SaveButton, QMessageBox::Yes); }

    BuiltFile built_;
};

TEST_F(RecoveryTest, CopyFollowsTheUndoStackAndHoldsWhatTheSaveWrites) {
    openEditor();
    editBat(QStringLiteral("150"));
    EXPECT_TRUE(editor()->recovery()->timer().isActive()) << "written after a pause, not on the keystroke";
    EXPECT_FALSE(copyOnDisk()) << "nothing before the pause";

    const std::optional<RecoveryCopy> copy = waitForCopy(edited(150));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->state, RecoveryCopy::State::Live);
    EXPECT_EQ(copy->key, key());
    EXPECT_EQ(copy->opener, "MonsterEditorButton");
    ASSERT_EQ(copy->files.size(), 1u) << "only the file a save changes";
    EXPECT_EQ(copy->files[0].name, "tdata5.tvl");
    EXPECT_EQ(copy->files[0].asRead, built_.bytes);
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), built_.bytes) << "the game's file is never written by the copy";

    // The save writes what the copy holds, and the copy goes.
    EXPECT_EQ(save().first(), kQuestion);
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), copy->files[0].edited);
    EXPECT_FALSE(copyOnDisk());

    // After the save, the copy starts from the saved bytes.
    typeAndLeave(editor()->HitsText, QStringLiteral("151"));
    const std::optional<RecoveryCopy> second = waitForCopy(edited(151));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->files[0].asRead, edited(150));

    // Undoing every step is no unsaved change: no copy.
    editor()->undoStack()->undo();
    EXPECT_TRUE(editor()->undoStack()->isClean());
    EXPECT_FALSE(copyOnDisk());

    // Re-load drops the changes and the copy.
    typeAndLeave(editor()->HitsText, QStringLiteral("152"));
    ASSERT_TRUE(waitForCopy(edited(152)));
    click(editor()->RevertButton);
    EXPECT_FALSE(copyOnDisk());
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), edited(150));
}

TEST_F(RecoveryTest, CloseKeepsTheChangesOfThatMomentAndRecoverActionOpensThem) {
    openEditor();
    EXPECT_FALSE(frame_->recoverAction()->isEnabled()) << "one editor at a time";
    editBat(QStringLiteral("77"));
    // Closed before the pause is over: the copy is written at once, dropped.
    click(editor()->CloseButton);
    ASSERT_EQ(editor(), nullptr);
    std::optional<RecoveryCopy> copy = copyOnDisk();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->state, RecoveryCopy::State::Dropped);
    EXPECT_EQ(copy->files[0].edited, edited(77));
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), built_.bytes) << "Close writes no game file";

    // Reopening shows the file read afresh, and its close without changes removes the copy.
    press(QStringLiteral("MonsterEditorButton"));
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->undoStack()->isClean());
    EXPECT_TRUE(copyOnDisk()) << "opening alone does not drop the copy";
    click(editor()->CloseButton);
    EXPECT_FALSE(copyOnDisk());

    // Dropped by Close again; a new start asks nothing about it.
    press(QStringLiteral("MonsterEditorButton"));
    editBat(QStringLiteral("78"));
    click(editor()->CloseButton);
    QStringList asked = answering([&] { start(2); }, QStringLiteral("OpenButton"));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editor(), nullptr);

    // File > Recover Unsaved Changes… lists it and opens it as unsaved changes.
    EXPECT_TRUE(frame_->recoverAction()->isEnabled());
    answering([&] { frame_->recoverAction()->trigger(); }, QStringLiteral("OpenButton"));
    ASSERT_NE(editor(), nullptr);
    EXPECT_FALSE(editor()->undoStack()->isClean());
    EXPECT_FALSE(editor()->ModifiedMarker->isHidden());
    EXPECT_EQ(editor()->undoStack()->undoText(), QStringLiteral("Recovered changes"));
    pick(editor()->ListofMonsters, 2);
    EXPECT_EQ(editor()->HitsText->text(), QStringLiteral("78"));
    save();
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), edited(78));
    EXPECT_FALSE(copyOnDisk());
}

TEST_F(RecoveryTest, StartUpAsksAboutACopyOfAKilledRunLaterDiscardOpen) {
    ASSERT_TRUE(writeRecoveryCopy(folder(), abandonedCopy(edited(99))));
    const QString question = QStringLiteral("Unsaved changes to tdata5.tvl from %1 were recovered. Open them?")
                                 .arg(QDateTime::fromSecsSinceEpoch(1'900'000'000).toString("yyyy-MM-dd HH:mm"));

    // Later: nothing opens, and the next start asks again.
    EXPECT_EQ(answering([&] { start(2); }, QStringLiteral("LaterButton")), QStringList{question});
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(answering([&] { start(2); }, QStringLiteral("LaterButton")), QStringList{question});

    // Discard: the copy goes; no more questions.
    EXPECT_EQ(answering([&] { start(2); }, QStringLiteral("DiscardButton")), QStringList{question});
    EXPECT_FALSE(copyOnDisk());
    EXPECT_TRUE(answering([&] { start(2); }, QStringLiteral("DiscardButton")).isEmpty());
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), built_.bytes);

    // Open: the window shows the changes unsaved; Re-load drops them.
    ASSERT_TRUE(writeRecoveryCopy(folder(), abandonedCopy(edited(99))));
    EXPECT_EQ(answering([&] { start(2); }, QStringLiteral("OpenButton")), QStringList{question});
    ASSERT_NE(editor(), nullptr);
    EXPECT_FALSE(editor()->ModifiedMarker->isHidden());
    pick(editor()->ListofMonsters, 2);
    EXPECT_EQ(editor()->HitsText->text(), QStringLiteral("99"));
    click(editor()->RevertButton);
    EXPECT_TRUE(editor()->undoStack()->isClean());
    pick(editor()->ListofMonsters, 2);
    EXPECT_EQ(editor()->HitsText->text(), QStringLiteral("8"));
    EXPECT_FALSE(copyOnDisk());
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), built_.bytes);
}

TEST_F(RecoveryTest, CopyOfAnotherDirectoryGameOrVersionIsNeverApplied) {
    tavrel::test::TempDir other;
    const RecoveryKey keys[] = {{fs::weakly_canonical(other.path()).string(), 2, 1},
                                {key().directory, 1, 1},
                                {key().directory, 2, 0}};
    for (const RecoveryKey& k : keys) {
        RecoveryCopy c = abandonedCopy(edited(55), k);
        ASSERT_TRUE(writeRecoveryCopy(folder(), c));
    }
    EXPECT_TRUE(answering([&] { start(2); }, QStringLiteral("OpenButton")).isEmpty());
    const QStringList listed =
        answering([&] { frame_->recoverAction()->trigger(); }, QStringLiteral("OpenButton"));
    EXPECT_EQ(listed, QStringList{QStringLiteral("There are no unsaved changes to recover for this directory.")});
    EXPECT_EQ(editor(), nullptr);

    // Handed to a window all the same, it is refused.
    press(QStringLiteral("MonsterEditorButton"));
    ASSERT_NE(editor(), nullptr);
    for (const RecoveryKey& k : keys) {
        bool applied = true;
        const QStringList said = answering([&] { applied = editor()->applyRecovered(abandonedCopy(edited(55), k)); },
                                           QStringLiteral("none"));
        EXPECT_FALSE(applied) << k.directory << " " << k.game << " " << k.gameIIVersion;
        EXPECT_EQ(said.size(), 1);
    }
    EXPECT_TRUE(editor()->undoStack()->isClean());
    save();
    EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), built_.bytes);
}

TEST_F(RecoveryTest, PlantedLinkInTheRecoveryFolderIsRefused) {
    // A link under the window's copy name, to a copy that would otherwise be offered.
    tavrel::test::TempDir elsewhere;
    const Bytes planted = encodeRecoveryCopy(abandonedCopy(edited(66)));
    writeBytes(elsewhere / "planted.tvr", planted);
    fs::create_directories(folder());
    fs::create_symlink(elsewhere / "planted.tvr", folder() / copyName());

    EXPECT_TRUE(answering([&] { start(2); }, QStringLiteral("OpenButton")).isEmpty()) << "a link is never read";
    press(QStringLiteral("MonsterEditorButton"));
    ASSERT_NE(editor(), nullptr);
    editBat(QStringLiteral("67"));
    ASSERT_TRUE(waitForCopy(edited(67)));
    EXPECT_FALSE(fs::is_symlink(folder() / copyName())) << "the copy replaced the link";
    EXPECT_EQ(readBytes(elsewhere / "planted.tvr"), planted) << "and wrote nothing through it";
}

// The program killed with unsaved changes; started again, Open and Save give
// the file with exactly those changes, and, where the game changed the file
// meanwhile, with the game's changes too: a field both changed keeps the
// game's value and is named.
TEST_F(RecoveryTest, KilledWithUnsavedChangesThenOpenAndSave) {
    struct Case {
        const char* what;
        std::optional<std::int16_t> apeHits;      // the game's change of another record
        std::optional<std::int16_t> batStrength;  // the game's change of a field edited here
    };
    const Case cases[] = {
        {"the file as the changes found it", {}, {}},
        {"the game changed another record", 90, {}},
        {"the game changed an edited field too", 90, 47},
    };
    app::test::storeRaw(QStringLiteral("Tavrel Version"), QStringLiteral("2"));
    app::test::storeRaw(QStringLiteral("Tavrel 2 Directory"), QString::fromStdString(game_.path().string()));
    app::test::storeRaw(QStringLiteral("Tavrel 2 Version"), QStringLiteral("1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame_.reset();
        writeBytes(gameFile("tdata5.tvl"), built_.bytes);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setWorkingDirectory(install());
        child.start(QStringLiteral(TAVREL_RECOVERY_CHILD_EXE),
                    {QCoreApplication::applicationName(), QStringLiteral("MonsterEditorButton"),
                     QStringLiteral("ListofMonsters"), QStringLiteral("2"), QStringLiteral("HitsText"),
                     QStringLiteral("321"), QStringLiteral("StrengthText"), QStringLiteral("45")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(30000)) << "the child made no edits";
        EXPECT_EQ(child.readAllStandardOutput().trimmed(), QByteArray("edited"));
        // Killed once its copy holds both edits.
        const std::optional<RecoveryCopy> copy = waitForCopy(edited(321, 45), 15000);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->files[0].edited, edited(321, 45));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), built_.bytes) << "the killed program saved nothing";

        // The game saves meanwhile.
        Bytes game = built_.bytes;
        if (c.apeHits) putI16(game, hitsOf(3), *c.apeHits);
        if (c.batStrength) putI16(game, strengthOf(2), *c.batStrength);
        writeBytes(gameFile("tdata5.tvl"), game);

        const QStringList said = answering([&] { start(2); }, QStringLiteral("OpenButton"), QMessageBox::Ok);
        ASSERT_GE(said.size(), 1);
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("Unsaved changes to tdata5.tvl from "))) << said[0].toStdString();
        if (c.apeHits) {
            ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
            const QString conflict = QStringLiteral("record 2 \"Bat\": Strength: 45 here, 47 in the file");
            EXPECT_EQ(said[1].contains(conflict), c.batStrength.has_value()) << said[1].toStdString();
        } else {
            EXPECT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        }
        ASSERT_NE(editor(), nullptr);
        EXPECT_FALSE(editor()->ModifiedMarker->isHidden());
        // Saved as they stand, before any record is picked; the changed record
        // is marked as unsaved in the list.
        EXPECT_TRUE(editor()->SaveButton->isEnabled());
        EXPECT_TRUE(editor()->RevertButton->isEnabled());
        auto* list = editor()->ListofMonsters;
        EXPECT_TRUE(list->item(list->rowOf(2))->font().italic());
        EXPECT_FALSE(list->item(list->rowOf(3))->font().italic());
        save();
        Bytes expected = game;
        putI16(expected, hitsOf(2), 321);
        if (!c.batStrength) putI16(expected, strengthOf(2), 45);
        EXPECT_EQ(readBytes(gameFile("tdata5.tvl")), expected);
        EXPECT_FALSE(copyOnDisk());
    }
}

}  // namespace
}  // namespace tavrel::editors::test
