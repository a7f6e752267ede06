/*
 * Lets the user set, for each item, how many the store holds under four headings, bound to the
 * entries of the shared StoreTable. The list shows items from the shared ItemTable by their
 * 1-based number. A pick sets CurrentEntry, normalises that entry and shows it. The four count
 * boxes reach the entry through currentEntry() on every read and write, so they follow
 * CurrentEntry, and each stored value normalises the entry again. Item names are read only when
 * the window opens: a re-load reads the store entries alone, and Save writes only the store file.
 */
#include "editors/store/store_editor.h"

#include "editors/form_rows.h"

#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "app/variables.h"
#include "fields/qt/numeric_field.h"
#include "fields/qt/text_boxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::editors {
namespace {

using fields::bindNumeric;
using fields::NumericField;
using fields::NumericFieldRule;
using Fields = fields::RecordFields<StoreEntry>;

// Both tables live in the shared app variables, so they outlive the window; readFiles resets each
// one before reading into it.
ItemTable& items() { return app::variables().tables.ItemTable; }
StoreTable& store() { return app::variables().tables.StoreTable; }

// File numbers handed to dataFile: the item list and the store file.
constexpr int kItemFile = 3;
constexpr int kStoreFile = 6;
// The game's store holds at most nine of an item under each heading.
constexpr int kMaxCount = 9;

}  // namespace

StoreEditor::StoreEditor() : EditorWindow(QStringLiteral("StoreEditor"), QStringLiteral("Store Editor")) {
    auto* content = new QWidget;
    auto* root = new QVBoxLayout(content);
    root->addWidget(titleLabel(QStringLiteral("Store Editor"), content));
    auto* middle = new QHBoxLayout;
    root->addLayout(middle, 1);

    ItemNames = new RecordListBox(content);
    ItemNames->setObjectName(QStringLiteral("ItemNames"));
    ItemNames->setAccessibleName(QStringLiteral("Items"));
    ItemNames->setMinimumSize(260, 330);
    middle->addWidget(ItemNames, 1);

    auto* fieldsBox = new QWidget(content);
    auto* g = new QGridLayout(fieldsBox);
    g->setVerticalSpacing(10);
    ItemName = new QLineEdit(fieldsBox);
    ItemName->setObjectName(QStringLiteral("ItemName"));
    ItemName->setReadOnly(true);
    // Wide enough for thirty 'n' characters in the box's own font, so most item names fit without
    // scrolling.
    ItemName->setMinimumWidth(ItemName->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('n'))));
    auto* nameLabel = new QLabel(QStringLiteral("Item Name:"), fieldsBox);
    nameLabel->setBuddy(ItemName);
    g->addWidget(nameLabel, 0, 0, 1, 4);
    g->addWidget(ItemName, 1, 0, 1, 4);
    // The three arrays run in step: entry i gives the object name, the caption and the member that
    // receives the box for one heading, in grid column order.
    const char* const names[4] = {"UnalignedText", "GoodText", "NeutralText", "EvilText"};
    const char* const captions[4] = {"Unaligned:", "Good:", "Neutral:", "Evil:"};
    QLineEdit** boxes[4] = {&UnalignedText, &GoodText, &NeutralText, &EvilText};
    for (int i = 0; i < 4; ++i) {
        // Room for a stored count of two digits.
        auto* box = numberBox(QString::fromLatin1(names[i]), 2, fieldsBox);
        box->setAlignment(Qt::AlignRight);
        auto* caption = new QLabel(QString::fromLatin1(captions[i]), fieldsBox);
        caption->setBuddy(box);
        g->addWidget(caption, 2, i);
        g->addWidget(box, 3, i, Qt::AlignLeft);
        *boxes[i] = box;
    }
    // Four columns of one width, whatever their captions.
    const int column = nameLabel->fontMetrics().horizontalAdvance(QStringLiteral("Unaligned:")) + 8;
    for (int i = 0; i < 4; ++i) g->setColumnMinimumWidth(i, column);
    NoEntryLabel = new QLabel(fieldsBox);
    NoEntryLabel->setObjectName(QStringLiteral("NoEntryLabel"));
    NoEntryLabel->setWordWrap(true);
    NoEntryLabel->setText(QStringLiteral("The store file has no entry for this item, so its stock cannot be set."));
    // Hidden until showEntry finds that the picked item has no store entry.
    NoEntryLabel->setVisible(false);
    g->addWidget(NoEntryLabel, 4, 0, 1, 4);
    // The stretch row below the fields keeps them at the top when the window grows.
    g->setRowStretch(5, 1);
    middle->addWidget(fieldsBox);

    // Save and Re-load can be used before an item is picked.
    makeStandardButtons(content, {.save = "Save", .close = "CloseButton", .reload = "Reload", .enabledAtStart = true});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ModifiedMarker);
    buttons->addWidget(SaveButton);
    buttons->addWidget(RevertButton);
    buttons->addWidget(CloseButton);
    root->addLayout(buttons);
    setContent(content);

    // The getter runs on every access, so the bound boxes act on whatever entry CurrentEntry
    // selects at that moment, or on none while it is out of range.
    const Fields entry([this] { return currentEntry(); });
    auto bind = [&](QLineEdit* box, std::int16_t StoreEntry::*count, const char* words) {
        // Accepted counts run from 0 to kMaxCount in one character. After a value is stored, the
        // entry is normalised, so the rule StoreNormalise keeps still holds after each edit.
        bindNumeric(box, NumericFieldRule(entry(count)).bounds(0, kMaxCount).maxLength(1).afterStore([this] {
            StoreNormalise();
        }), QString::fromLatin1(words));
    };
    bind(UnalignedText, &StoreEntry::UnalignedCount, "Unaligned Stock");
    bind(GoodText, &StoreEntry::GoodCount, "Good Stock");
    bind(NeutralText, &StoreEntry::NeutralCount, "Neutral Stock");
    bind(EvilText, &StoreEntry::EvilCount, "Evil Stock");

    connect(ItemNames, &RecordListBox::picked, this, &StoreEditor::ItemNames_Click);
    // Nothing is picked yet, so the name and count boxes start disabled.
    setBoxesEnabled(false, false);

    EditorDocument::View view;
    // The place of an edit is the picked entry. select only records it, while show also moves the
    // list row and refreshes the boxes. Record 0, meaning nothing chosen, is not shown.
    view.place = [this] { return EditPlace{CurrentEntry, 0}; };
    view.select = [this](const EditPlace& p) { CurrentEntry = p.record; };
    view.show = [this](const EditPlace& p) {
        if (p.record < 1) return;
        ItemNames->setCurrentRow(ItemNames->rowOf(p.record));
        showEntry();
    };
    // Names come from the item list, so an item beyond the store file's end still has a name; a
    // number outside the item list gives an empty name.
    view.name = [](const EditPlace& p) {
        const ItemTable& t = items();
        if (p.record < 1 || std::size_t(p.record) > t.records.size()) return QString();
        return fields::fromGameText(t.records[std::size_t(p.record) - 1].Name).trimmed();
    };
    view.current = [this] {
        StoreEntry* e = currentEntry();
        return e ? watches(watchValue(*e)) : Watches{};
    };
    document()->setView(std::move(view));
    CompareView::Setup compare;
    // Compares the loaded store entries with the reference set's store entries; the store file's
    // path is passed along too.
    compare.table = comparedTable<StoreEntry>(
        kStoreFile, [] { return &store().entries; },
        referenceRecords(&ReferenceTables::store, &StoreTable::entries), [] { return dataFile(kStoreFile); });
    // The comparison picks rows in the item list itself and reads back the current entry number.
    compare.list = ItemNames;
    compare.shown = [this] { return CurrentEntry; };
    compare.buttonAfter = CloseButton;
    new CompareView(this, std::move(compare));
}

// CurrentEntry is 1-based like the item numbers. With 40 store entries, 40 gives the last entry,
// while 41 gives nullptr, as does 0.
StoreEntry* StoreEditor::currentEntry() {
    StoreTable& t = store();
    if (CurrentEntry < 1 || std::size_t(CurrentEntry) > t.entries.size()) return nullptr;
    return &t.at(std::size_t(CurrentEntry));
}

// names governs only the item name box; counts governs the four count boxes.
void StoreEditor::setBoxesEnabled(bool names, bool counts) {
    ItemName->setEnabled(names);
    for (QLineEdit* box : countBoxes()) box->setEnabled(counts);
}

// --- reading and writing ------------------------------------------------------------------

bool StoreEditor::readFiles(bool opening) {
    // With opening false (a re-load), the item list is kept and only the store is read again. The
    // store read is given the item count of that list.
    const GameVersion v = gameVersion();
    if (opening) {
        ItemTable& t = items();
        // Reset before reading, so a failed read leaves no stale items in the shared table.
        t = ItemTable{};
        if (const Status s = ReadStoreItemNames(dataFile(kItemFile), v, t); !s) {
            fileFailure(QStringLiteral("The item names could not be read"), s);
            return false;
        }
        addWarnings(t.warnings);
        ItemNames->clear();
        // Item 1 is the game's placeholder and has no stock.
        for (std::size_t k = 2; k <= t.ItemCount(); ++k)
            ItemNames->addRecord(fields::fromGameText(t.at(k).Name), int(k));
    }
    StoreTable& s = store();
    s = StoreTable{};
    if (const Status status = ReadStoreEntries(dataFile(kStoreFile), items().ItemCount(), s); !status) {
        fileFailure(QStringLiteral("The store could not be read"), status);
        return false;
    }
    // A store file shorter than the item list: the items past its end are listed,
    // but their counts cannot be set, and nothing is written past the end.
    addWarnings(s.warnings);
    return true;
}

// Only the store file is written; the item file is never changed here, and the progress scope is
// unused.
tavrel::Status StoreEditor::writeFiles(ProgressScope&) { return WriteStoreEntries(dataFile(kStoreFile), store()); }

QString StoreEditor::saveQuestion() const { return QStringLiteral("         Really save changes?"); }

// A save of the store is not confirmed.
QString StoreEditor::savedMessage() const { return {}; }

// Returns to the nothing-chosen state: no row selected, boxes empty and disabled, and CurrentEntry
// 0, so currentEntry() yields nullptr.
void StoreEditor::clearFields() {
    setBoxesEnabled(false, false);
    ItemNames->clearSelection();
    ItemNames->setCurrentRow(-1);
    ItemName->clear();
    for (QLineEdit* box : countBoxes()) box->clear();
    NoEntryLabel->setVisible(false);
    CurrentEntry = 0;
}

// --- picking and storing ------------------------------------------------------------------------

void StoreEditor::ItemNames_Click(int k) {
    // Set first, because both StoreNormalise and showEntry find the entry through CurrentEntry.
    CurrentEntry = k;
    // Picking alone may change the entry; the file changes only on Save. This
    // is no step of its own: the entry's state before any edit is the normal one.
    StoreNormalise();
    showEntry();
}

void StoreEditor::showEntry() {
    const int k = CurrentEntry;
    StoreEntry* e = currentEntry();
    // Once an item is picked, the name box is enabled; the counts are enabled only when the store
    // file has an entry for that item.
    setBoxesEnabled(true, e != nullptr);
    NoEntryLabel->setVisible(e == nullptr);
    // k comes from the item list, which holds items 2 to ItemCount, so the item lookup is in range
    // even when the store has no entry.
    ItemName->setText(fields::fromGameText(items().at(std::size_t(k)).Name));
    // Reloads every bound numeric box of this window from its getter, that is, from the current
    // entry.
    if (e)
        NumericField::showAll(this);
    else
        for (QLineEdit* box : countBoxes()) box->clear();
}

// Changes nothing when there is no entry. Otherwise the entry, its number and its item's
// ItemNumber are passed to storeNormalise.
void StoreEditor::StoreNormalise() {
    if (StoreEntry* e = currentEntry())
        storeNormalise(*e, std::size_t(CurrentEntry), items().at(std::size_t(CurrentEntry)).ItemNumber);
}

// Adds the editor to the launch list under the StoreButton name.
void registerStoreEditor(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<StoreEditor>(launches, QStringLiteral("StoreButton"));
}

}  // namespace tavrel::editors
