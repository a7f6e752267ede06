/*
 * Gives the editor window tests a frame started on their own game directory, drives it as a user
 * would, and builds small data files byte by byte at 1-based positions through FileFixture. start
 * writes the raw settings and then makes and shows the frame; press, click, pick and the type
 * helpers act on its widgets through QTest and then let queued events run; TearDown destroys the
 * frame before the shell's own teardown. The file builders write each field at a fixed offset and
 * return the bytes, some with the positions of each record.
 */
#include "tests/editors/editor_test_support.h"

#include "app/title_screen.h"
#include "app/variables.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace tavrel::editors::test {

using tavrel::test::FileFixture;

// The frame goes first, and pending events are handled before ShellTest::TearDown runs.
void EditorTest::TearDown() {
    frame_.reset();
    QApplication::processEvents();
    ShellTest::TearDown();
}

void EditorTest::start(int game, int gameIIVersion) {
    const QString dir = QString::fromStdString(game_.path().string());
    app::test::storeRaw(QStringLiteral("Tavrel Version"), QString::number(game));
    app::test::storeRaw(game == 1 ? QStringLiteral("Tavrel Directory") : QStringLiteral("Tavrel 2 Directory"), dir);
    app::test::storeRaw(QStringLiteral("Tavrel 2 Version"), QString::number(gameIIVersion));
    frame_ = std::make_unique<app::MainForm>();
    frame_->setEndProgram([] {});
    frame_->resize(1280, 900);
    frame_->show();
    QApplication::processEvents();
}

QStringList EditorTest::press(const QString& titleButton, QMessageBox::StandardButton answer) {
    return click(frame_->titleScreen()->button(titleButton), answer);
}

// The click lands on the button's centre inside answerMessageBoxes, so each box that opens during
// it is answered with `answer` and its text is collected.
QStringList EditorTest::click(QAbstractButton* button, QMessageBox::StandardButton answer) {
    const QStringList texts = app::test::answerMessageBoxes(
        [&] { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }, answer);
    QApplication::processEvents();
    // Windows closed meanwhile are gone, as they would be after the next event loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

// rowOf maps the record number to its row; with no row the ASSERT ends this helper and fails the
// test. The item is scrolled into view first so that its visual rect lies inside the viewport that
// gets clicked.
void EditorTest::pick(RecordListBox* list, int index) {
    const int row = list->rowOf(index);
    ASSERT_GE(row, 0) << "no entry for record " << index;
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void EditorTest::typeOnly(QLineEdit* box, const QString& text) {
    // A message box that just closed may have left no window active; the focus
    // moves only inside the active window.
    if (!box->window()->isActiveWindow()) {
        box->window()->activateWindow();
        QApplication::setActiveWindow(box->window());
    }
    box->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(box->hasFocus()) << box->objectName().toStdString();
    // The selection makes the keys replace the old text; for empty text the Delete key removes it.
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

void EditorTest::typeAndLeave(QLineEdit* box, const QString& text) {
    typeOnly(box, text);
    // Leaving the box: the focus goes elsewhere, as a Tab or a click would take it.
    box->clearFocus();
    QApplication::processEvents();
}

void EditorTest::typeAndEnter(QLineEdit* box, const QString& text) {
    typeOnly(box, text);
    // The focus stays in the box, unlike typeAndLeave.
    QTest::keyClick(box, Qt::Key_Return);
}

namespace {

// After grow(pos, 1), the 1-based position pos is bytes[pos - 1].
void b8(FileFixture& f, std::size_t pos, std::uint8_t v) {
    f.grow(pos, 1);
    f.bytes[pos - 1] = v;
}

void monsterFields(FileFixture& f, std::size_t f0, int game, const MonsterSpec& m) {
    const MonsterOffsets o(game);
    f.i16(f0 + 0, m.attack);
    f.i16(f0 + 2, m.defence);
    f.i16(f0 + 4, m.number);
    f.i16(f0 + o.hits, m.hits);
    b8(f, f0 + o.groups, m.groups);
    b8(f, f0 + o.firstLevel, m.firstLevel);
    for (int i = 0; i < 11; ++i) f.i16(f0 + o.resistances + 2 * i, m.resistances[i]);
    // In Tavrel II the fields from the group size on sit 130 bytes further from the name.
    const std::size_t g = game == 1 ? 0 : 130;
    b8(f, f0 + g + 64, m.groupSize);
    f.i16(f0 + g + 76, m.strength);
    f.i16(f0 + g + 82, m.constitution);
    f.i16(f0 + g + 86, m.dexterity);
    b8(f, f0 + g + 90, m.type);
    for (int i = 0; i < 10; ++i) f.i16(f0 + g + 102 + 2 * i, m.itemSlots[i]);
    b8(f, f0 + g + 128, m.size);
    if (game == 1) {
        std::uint16_t special = static_cast<std::uint16_t>(m.extraSpecialBits);
        std::uint16_t ability = static_cast<std::uint16_t>(m.extraAbilityBits);
        std::uint32_t spells = static_cast<std::uint32_t>(m.extraSpellBits);
        for (int i = 0; i < 6; ++i)
            if (m.specials[i] == 1) special |= std::uint16_t(1u << i);
        for (int j = 0; j < 15; ++j)
            if (m.specials[6 + j] == 1) ability |= std::uint16_t(1u << j);
        for (int i = 0; i < 23; ++i)
            if (m.spells[i] == 1) spells |= 1u << i;
        f.i16(f0 + 40, static_cast<std::int16_t>(special));
        f.i16(f0 + 44, static_cast<std::int16_t>(ability));
        f.i32(f0 + 48, static_cast<std::int32_t>(spells));
    } else {
        for (int i = 0; i < 6; ++i) f.f32(f0 + 40 + 4 * i, m.specials[i]);
        for (int i = 0; i < 15; ++i) f.f32(f0 + 68 + 4 * i, m.specials[6 + i]);
        for (int i = 0; i < 23; ++i) f.i16(f0 + 132 + 2 * i, m.spells[i]);
        f.i16(f0 + 268, m.description);
    }
}

}  // namespace

BuiltFile monsterFile(int game, int gameIIVersion, const std::vector<MonsterSpec>& monsters) {
    return recordFile(game, gameIIVersion, {480, 160, 332}, monsters,
                      [game](FileFixture& f, std::size_t f0, const MonsterSpec& m) { monsterFields(f, f0, game, m); });
}

Bytes itemFile(int game, int gameIIVersion, const std::vector<std::pair<std::string, std::int16_t>>& items) {
    std::vector<std::pair<std::string, std::int16_t>> all{{"Placeholder", 0}};
    all.insert(all.end(), items.begin(), items.end());
    if (game == 1) {
        FileFixture f(375 + 125 * (all.size() + 1));
        for (std::size_t k = 0; k < all.size(); ++k) {
            const std::size_t pos = 376 + 125 * k;
            f.name(pos, all[k].first);
            f.i16(pos + 2 + all[k].first.size(), all[k].second);
        }
        f.i16(376 + 125 * all.size(), 0);
        return f.bytes;
    }
    // In Tavrel II the count sits at 10 + v, and each record is the name length at pos - 2, then
    // the name, the number and padding, 296 + name length bytes in all.
    const std::size_t v = static_cast<std::size_t>(gameIIVersion);
    FileFixture f(11 + v);
    f.i16(10 + v, static_cast<std::int16_t>(all.size()));
    std::size_t pos = 14 + v;
    for (const auto& [name, number] : all) {
        f.i16(pos - 2, static_cast<std::int16_t>(name.size()));
        f.name(pos, name);
        f.i16(pos + 2 + name.size(), number);
        f.grow(pos, 294 + name.size());
        pos += 296 + name.size();
    }
    f.i16(pos - 2, 0);
    f.i16(pos, 0);
    return f.bytes;
}

// The count is at 1, then a table of 4-byte offsets from 3, then each text as a 2-byte length and
// its characters. For "ab" and "c" the offsets are 11 and 15.
Bytes descriptionFile(const std::vector<std::string>& texts) {
    FileFixture f;
    f.i16(1, static_cast<std::int16_t>(texts.size()));
    std::size_t block = 3 + 4 * texts.size();
    for (std::size_t n = 0; n < texts.size(); ++n) {
        f.i32(3 + 4 * n, static_cast<std::int32_t>(block));
        f.i16(block, static_cast<std::int16_t>(texts[n].size()));
        f.text(block + 2, texts[n]);
        block += 2 + texts[n].size();
    }
    return f.bytes;
}

// In Tavrel I, race n starts at 1 + 260 * (7 + n) and guild n at 1 + 260 * (16 + n). In Tavrel II
// the races and then the guilds are packed from 22, each following the one before.
GuildRaceFile guildRaceFile(int game, const std::vector<RaceSpec>& races, const std::vector<GuildSpec>& guilds) {
    GuildRaceFile out;
    FileFixture f(game == 1 ? 260 * 29 : 21);
    std::size_t pos = 22;
    if (game == 2) {
        f.i16(8, static_cast<std::int16_t>(races.size()));
        f.i16(10, static_cast<std::int16_t>(guilds.size()));
    }
    for (std::size_t n = 0; n < races.size(); ++n) {
        const RaceSpec& r = races[n];
        if (game == 1) pos = 1821 + 260 * n;
        const std::size_t L = r.name.size();
        f.grow(pos, 70 + L);
        f.name(pos, r.name);
        for (std::size_t i = 0; i < 6; ++i) f.i16(pos + 2 + L + 2 * i, r.low[i]);
        for (std::size_t i = 0; i < 6; ++i) f.i16(pos + 16 + L + 2 * i, r.high[i]);
        for (std::size_t i = 0; i < 11; ++i) f.i16(pos + 30 + L + 2 * i, r.resistances[i]);
        f.i16(pos + 54 + L, r.alignments);
        f.i16(pos + 58 + L, r.extra1);
        f.i16(pos + 60 + L, r.bonus);
        f.i16(pos + 62 + L, r.maxAge);
        f.f32(pos + 64 + L, r.expFactor);
        out.races.push_back(pos);
        pos += 70 + L;
    }
    for (std::size_t n = 0; n < guilds.size(); ++n) {
        const GuildSpec& g = guilds[n];
        if (game == 1) pos = 4161 + 260 * n;
        const std::size_t L = g.name.size();
        f.grow(pos, 300 + L);
        f.name(pos, g.name);
        f.i16(pos + 2 + L, g.hitRating);
        f.i16(pos + 4 + L, g.maxLevel);
        f.i16(pos + 6 + L, g.extra1);
        f.i32(pos + 10 + L, g.extra2);
        for (std::size_t i = 0; i < 6; ++i) f.i16(pos + 14 + L + 2 * i, g.stats[i]);
        for (std::size_t i = 0; i < 6; ++i) f.f32(pos + 32 + L + 4 * i, g.abilities[i]);
        out.guilds.push_back(pos);
        pos += 300 + L;
    }
    // 16 more bytes follow the last record, so the file does not end at its final field.
    f.grow(pos, 16);  // bytes after the last record
    out.bytes = f.bytes;
    return out;
}

}  // namespace tavrel::editors::test
