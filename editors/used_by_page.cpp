/*
 * Builds and fills the "Used by" tab. insertAfter makes a page and places it in a tab widget. One
 * of the three load overloads reads the other data files and passes them, with the window's own
 * table, to index. index keeps a ReferenceIndex, plus one line in problems_ for each file that
 * could not be read. showRecord always lists those problem lines first, then the places that refer
 * to the chosen record, drawing on whatever the last load built.
 */
#include "editors/used_by_page.h"

#include "fields/qt/text_boxes.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace tavrel::editors {

namespace {

// Gives the lowercase noun for the "Nothing ... refers to this ..." line; the empty string is only
// reached for a value outside the three named targets.
const char* recordNoun(ReferenceTarget t) {
    switch (t) {
        case ReferenceTarget::Item: return "item";
        case ReferenceTarget::Monster: return "monster";
        case ReferenceTarget::Spell: return "spell";
    }
    return "";
}

// Upper-cases only the first letter, so "character" becomes "Character"; the isEmpty guard keeps
// s[0] from being touched on an empty text.
QString capitalised(const char* text) {
    QString s = QString::fromLatin1(text);
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

}  // namespace

// target_ fixes, for the page's lifetime, which kind of record usersOf is asked about.
UsedByPage::UsedByPage(ReferenceTarget target, QWidget* parent) : QWidget(parent), target_(target) {
    setObjectName(QStringLiteral("UsedByPage"));
    auto* layout = new QVBoxLayout(this);
    UsedByList = new QListWidget(this);
    UsedByList->setObjectName(QStringLiteral("UsedByList"));
    UsedByList->setAccessibleName(QStringLiteral("Used by"));
    UsedByList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A long line (a file that could not be read, with its path) wraps rather
    // than hiding its end.
    UsedByList->setWordWrap(true);
    // With the horizontal bar off, wrapping is what keeps a long line readable.
    UsedByList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(UsedByList);
}

UsedByPage* UsedByPage::insertAfter(QTabWidget* tabs, QWidget* lastPage, ReferenceTarget target) {
    // The page is made with no parent; inserting it into the tab widget reparents it there.
    auto* page = new UsedByPage(target);
    // indexOf gives -1 for a page not in tabs, so the new tab then goes first, at index 0.
    tabs->insertTab(tabs->indexOf(lastPage) + 1, page, QStringLiteral("Used by"));
    // Every page's tab stays in sight: the window is sized to hold them all
    // rather than scrolling the tab row.
    tabs->setUsesScrollButtons(false);
    return page;
}

void UsedByPage::load(const std::filesystem::path& dir, const GameVersion& version, const ItemTable& own) {
    // Each overload reads the files that can refer to its kind of record, then replaces the
    // matching table in sources with the window's own, so the index uses the table the window has
    // just read.
    ReferenceFiles files = readReferenceFiles(dir, version, ReferenceTarget::Item, false);
    ReferenceSources sources = files.sources();
    sources.items = &own;
    index(files, sources);
}

void UsedByPage::load(const std::filesystem::path& dir, const GameVersion& version, const MonsterTable& own) {
    ReferenceFiles files = readReferenceFiles(dir, version, ReferenceTarget::Monster, false);
    ReferenceSources sources = files.sources();
    sources.monsters = &own;
    index(files, sources);
}

void UsedByPage::load(const std::filesystem::path& dir, const GameVersion& version, const SpellTable& own) {
    ReferenceFiles files = readReferenceFiles(dir, version, ReferenceTarget::Spell, false);
    ReferenceSources sources = files.sources();
    sources.spells = &own;
    index(files, sources);
}

void UsedByPage::index(const ReferenceFiles& files, const ReferenceSources& sources) {
    // The index copies what it lists, so the tables may go once it is built.
    index_ = ReferenceIndex(sources);
    // Problems from an earlier load are dropped first, so a Re-load lists only this load's
    // failures.
    problems_.clear();
    for (const ReferenceFileProblem& p : files.problems)
        problems_ << QStringLiteral("%1 could not be read, so what it holds is not listed: %2")
                         .arg(QString::fromStdString(p.file), QString::fromLocal8Bit(p.reason));
    // Record 0 shows only the problem lines, so after each load no places are listed until a
    // record is picked.
    showRecord(0);
}

QString UsedByPage::placeText(const ReferencePlace& p) {
    // The two-argument arg fills %3 and %4 in one pass, so a name holding "%4" is not substituted
    // a second time.
    QString text = QStringLiteral("%1 %2 \"%3\": %4")
                       .arg(capitalised(p.kind))
                       .arg(p.record)
                       .arg(fields::fromGameText(p.name), QString::fromLatin1(p.field));
    // A slot of 0 adds no slot text.
    if (p.slot) text += QStringLiteral(" slot %1").arg(p.slot);
    // Only possessions say whether they are equipped; the string_view comparison tests the field's
    // text, not its pointer.
    if (std::string_view(p.field) == "possession")
        text += p.equipped ? QStringLiteral(", equipped") : QStringLiteral(", not equipped");
    return text;
}

void UsedByPage::showRecord(std::size_t record) {
    UsedByList->clear();
    // Starting from the problem lines keeps them at the head of the list for every record, and
    // alone when record is 0.
    QStringList lines = problems_;
    if (record > 0) {
        // usersOf takes the same 1-based record number the page receives.
        const auto& places = index_.usersOf(target_, record);
        if (places.empty())
            lines << QStringLiteral("Nothing in the other files refers to this %1.")
                         .arg(QString::fromLatin1(recordNoun(target_)));
        for (const ReferencePlace& p : places) lines << placeText(p);
    }
    UsedByList->addItems(lines);
}

}  // namespace tavrel::editors
