/*
 * Builds a window that lists the monster file's names, from record 2 on, beside three one-digit
 * count boxes for the matching confinement entry. readFiles reads the names only when opening. It
 * then reads the confinement table against the monster count. Picking a list line sets
 * SelectedEntry, refreshes the entry's identity and shows the entry. The count boxes reach their
 * entry through currentEntry, so they always read and write whatever entry SelectedEntry points to
 * at that moment. The document view and the compare view also read SelectedEntry, and the document
 * view's select sets it.
 */
#include "editors/confinement/confinement_editor.h"

#include "editors/form_rows.h"

#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "app/variables.h"
#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace tavrel::editors {
namespace {

using fields::bindNumeric;
using fields::NumericField;
using fields::NumericFieldRule;
using Fields = fields::RecordFields<ConfinementEntry>;

// File numbers handed to dataFile. The confinement file is read against the monster count, so its
// entries follow the monster records.
constexpr int kMonsterFile = 5;
constexpr int kConfinementFile = 15;
// Record 1 of the monster file, and its entry, are never shown.
constexpr int kFirstListedEntry = 2;

// readFiles replaces these shared tables by assignment, so the objects these references name stay
// the same across reads.
MonsterTable& monsters() { return app::variables().tables.MonsterTable; }
ConfinementTable& entries() { return app::variables().tables.ConfinementTable; }

// The three count boxes: 0 to 9 monsters, one digit.
struct CountBox {
    const char* name;
    const char* caption;
    // A member pointer to the count this box edits in an entry.
    std::int16_t ConfinementEntry::*field;
    // A member pointer to the window field that receives the box, so one loop can build all three
    // boxes.
    QLineEdit* Confinement::*box;
};
// The order here sets the grid rows: Good in row 1, Neutral in row 2, Evil in row 3.
const CountBox kCountBoxes[] = {
    {"GoodText", "Good:", &ConfinementEntry::GoodCount, &Confinement::GoodText},
    {"NeutralText", "Neutral:", &ConfinementEntry::NeutralCount, &Confinement::NeutralText},
    {"EvilText", "Evil:", &ConfinementEntry::EvilCount, &Confinement::EvilText},
};
constexpr int kCountMax = 9;
constexpr int kCountLength = 1;

}  // namespace

Confinement::Confinement() : EditorWindow(QStringLiteral("Confinement"), QStringLiteral("Confinement Editor")) {
    auto* content = new QWidget;
    auto* root = new QVBoxLayout(content);
    root->addWidget(titleLabel(QStringLiteral("Confinement Editor"), content));

    auto* middle = new QHBoxLayout;
    MonsterNames = new RecordListBox(content);
    MonsterNames->setObjectName(QStringLiteral("MonsterNames"));
    MonsterNames->setAccessibleName(QStringLiteral("Monsters"));
    MonsterNames->setMinimumSize(230, 300);
    middle->addWidget(MonsterNames, 1);

    auto* boxes = new QGridLayout;
    boxes->setVerticalSpacing(10);
    MonsterName = new QLineEdit(content);
    MonsterName->setObjectName(QStringLiteral("MonsterName"));
    MonsterName->setReadOnly(true);
    // Wide enough for 24 'M' characters in the box's own font.
    MonsterName->setMinimumWidth(MonsterName->fontMetrics().horizontalAdvance(QString(24, QLatin1Char('M'))));
    auto* nameLabel = new QLabel(QStringLiteral("Monster Name:"), content);
    nameLabel->setBuddy(MonsterName);
    boxes->addWidget(nameLabel, 0, 0);
    boxes->addWidget(MonsterName, 0, 1, 1, 2);

    // The lambda is called each time a bound box reads or stores, so a box follows later picks. It
    // yields null when no entry is chosen or held.
    const Fields entry([this] { return currentEntry(); });
    int row = 1;
    for (const CountBox& c : kCountBoxes) {
        // Creates the box and stores it in the member named by the table, e.g. GoodText.
        auto* box = this->*c.box = numberBox(QString::fromLatin1(c.name), 2, content);
        box->setAlignment(Qt::AlignRight);
        // Each stored value must be 0 to 9 and one character long, and re-runs UpdateEntryIdentity
        // afterwards. The label "Good:" becomes the field name "Good Count".
        bindNumeric(box, NumericFieldRule(entry(c.field))
                             .bounds(0, kCountMax)
                             .maxLength(kCountLength)
                             .afterStore([this] { UpdateEntryIdentity(); }),
                    QString::fromLatin1(c.caption).remove(QLatin1Char(':')) + QStringLiteral(" Count"));
        auto* label = new QLabel(QString::fromLatin1(c.caption), content);
        label->setBuddy(box);
        boxes->addWidget(label, row, 0);
        boxes->addWidget(box, row, 1);
        ++row;
    }
    // The empty third column and the row after the last box take up the spare space, so the boxes
    // stay packed at the top left.
    boxes->setColumnStretch(2, 1);
    boxes->setRowStretch(row, 1);
    middle->addLayout(boxes);
    root->addLayout(middle, 1);

    // Save and Re-load work whether or not a monster is chosen; the window keeps
    // the names they are known by.
    makeStandardButtons(content, {.save = "Save", .close = "CloseButton", .reload = "Reload", .enabledAtStart = true});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ModifiedMarker);
    buttons->addWidget(SaveButton);
    buttons->addWidget(RevertButton);
    buttons->addWidget(CloseButton);
    root->addLayout(buttons);

    connect(MonsterNames, &RecordListBox::picked, this, &Confinement::MonsterNames_Click);
    // Nothing is chosen yet, so the name and count boxes start disabled.
    setBoxesEnabled(false);
    setContent(content);

    EditorDocument::View view;
    // A place is just the chosen record; its detail is always 0.
    view.place = [this] { return EditPlace{SelectedEntry, 0}; };
    view.select = [this](const EditPlace& p) { SelectedEntry = p.record; };
    view.show = [this](const EditPlace& p) {
        // A record below 1 means nothing is chosen, so the current display is left as it is.
        if (p.record < 1) return;
        MonsterNames->setCurrentRow(MonsterNames->rowOf(p.record));
        showEntry();
    };
    view.name = [](const EditPlace& p) {
        const MonsterTable& m = monsters();
        // Records are 1-based here. A record outside the monster table names nothing and yields an
        // empty string.
        if (p.record < 1 || std::size_t(p.record) > m.records.size()) return QString();
        return fields::fromGameText(m.records[std::size_t(p.record) - 1].Name).trimmed();
    };
    view.current = [this] {
        ConfinementEntry* e = currentEntry();
        // With no entry held there is nothing to watch, so the list comes back empty.
        return e ? watches(watchValue(*e)) : Watches{};
    };
    document()->setView(std::move(view));
    CompareView::Setup compare;
    // Compares the live confinement entries with the reference set's, using the same file number
    // and data file.
    compare.table = comparedTable<ConfinementEntry>(
        kConfinementFile, [] { return &entries().entries; },
        referenceRecords(&ReferenceTables::confinement, &ConfinementTable::entries), [] { return dataFile(kConfinementFile); });
    compare.list = MonsterNames;
    compare.shown = [this] { return SelectedEntry; };
    compare.buttonAfter = CloseButton;
    new CompareView(this, std::move(compare));
}

ConfinementEntry* Confinement::currentEntry() {
    ConfinementTable& t = entries();
    // Gives null for 0 (nothing chosen), for 1 (never listed), and for a monster past the end of
    // the confinement file. For example, with 120 monsters and 100 entries, picking record 101
    // gives null.
    if (SelectedEntry < kFirstListedEntry || std::size_t(SelectedEntry) > t.entries.size()) return nullptr;
    return &t.at(std::size_t(SelectedEntry));
}

void Confinement::setBoxesEnabled(bool on) {
    MonsterName->setEnabled(on);
    // A monster whose entry the file does not hold has no counts to edit.
    const bool counts = on && currentEntry() != nullptr;
    // The counts are enabled only when the window is on and an entry exists.
    for (QLineEdit* box : {GoodText, NeutralText, EvilText}) box->setEnabled(counts);
}

void Confinement::UpdateEntryIdentity() {
    ConfinementEntry* e = currentEntry();
    if (!e) return;
    // Passes the record number and that monster's MonsterNumber, so the entry is tied to the
    // monster whose line was picked.
    updateEntryIdentity(*e, std::size_t(SelectedEntry), monsters().at(std::size_t(SelectedEntry)).MonsterNumber);
}

void Confinement::MonsterNames_Click(int index) {
    // SelectedEntry must be set first, because UpdateEntryIdentity and showEntry both find the
    // entry through currentEntry.
    SelectedEntry = index;
    UpdateEntryIdentity();
    showEntry();
}

void Confinement::showEntry() {
    const int index = SelectedEntry;
    // Even when enabled here, the counts stay disabled if no entry is held; setBoxesEnabled checks
    // for this.
    setBoxesEnabled(true);
    MonsterName->setText(fields::fromGameText(monsters().at(std::size_t(index)).Name));
    if (currentEntry()) {
        // Fills every bound box of this window from the current entry.
        NumericField::showAll(this);
    } else {
        // Clearing the boxes keeps the last monster's counts from lingering beside a monster that
        // has none.
        for (QLineEdit* box : {GoodText, NeutralText, EvilText}) box->clear();
    }
}

bool Confinement::readFiles(bool opening) {
    const std::filesystem::path monsterFile = dataFile(kMonsterFile);
    const std::filesystem::path confinementFile = dataFile(kConfinementFile);
    // The monster file's bytes count toward progress only when it is read, on opening.
    ProgressScope progress((opening ? fileLength(monsterFile) : 0) + fileLength(confinementFile));

    MonsterTable& m = monsters();
    if (opening) {
        // The table starts empty, so names from an earlier read cannot mix with the new ones.
        m = MonsterTable{};
        if (const Status s = ReadMonsterNames(monsterFile, gameVersion(), m); !s) {
            fileFailure(QStringLiteral("The monster names could not be read"), s);
            return false;
        }
        addWarnings(m.warnings);
        MonsterNames->clear();
        // Each line carries its record number k, which picked reports back as the new
        // SelectedEntry.
        for (std::size_t k = kFirstListedEntry; k <= m.MonsterCount(); ++k)
            MonsterNames->addRecord(fields::fromGameText(m.at(k).Name), int(k));
        progress.show(fileLength(monsterFile));
    }

    ConfinementTable& t = entries();
    // On Re-load the monster list is kept, and only the confinement file is read again, against
    // the monster count already held.
    t = ConfinementTable{};
    if (const Status s = ReadConfinement(confinementFile, m.MonsterCount(), t); !s) {
        fileFailure(QStringLiteral("The confinement file could not be read"), s);
        return false;
    }
    addWarnings(t.warnings);
    return true;
}

tavrel::Status Confinement::writeFiles(ProgressScope&) { return WriteConfinement(dataFile(kConfinementFile), entries()); }

QString Confinement::saveQuestion() const { return QStringLiteral("         Really save changes?"); }

void Confinement::clearFields() {
    // With 0 chosen, currentEntry gives null, so every later lookup finds no entry until the next
    // pick.
    SelectedEntry = 0;
    MonsterNames->clearSelection();
    MonsterNames->setCurrentRow(-1);
    MonsterName->clear();
    for (QLineEdit* box : {GoodText, NeutralText, EvilText}) box->clear();
    setBoxesEnabled(false);
}

void registerConfinementEditor(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<Confinement>(launches, QStringLiteral("ConfinementButton"));
}

}  // namespace tavrel::editors
