/*
 * Window for editing the characters in the character data file. It reads that file and the item
 * and monster files, and uses the latter two only as name lists. It shows the picked character
 * across seven tab pages, followed by Table, Bytes and compare pages, and it writes back only the
 * character file. Two fields hold the window's state: SelectedCharacter (1-based, 0 for none) and
 * CurrentItemSlot. currentCharacter() and currentSlot() check both against table() on every call
 * and return null when a value is out of range. The document view lets undo steps pick and show a
 * record again, and eventFilter routes the name lists' keys, wheel and focus-out to comboKey and
 * comboLeft.
 */
#include "editors/characters/character_editor.h"
#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "editors/characters/character_parts.h"

#include "app/auto_complete_combo.h"
#include "editors/form_rows.h"
#include "fields/qt/numeric_field.h"
#include "formats/compare.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>

namespace tavrel::editors {
namespace {

using namespace character_parts;
using fields::NumericField;

// Data file numbers passed to dataFile(); the Bytes page and the compare setup use the same
// numbers, so both look at the file that readFiles reads.
constexpr int kCharacterFile = 4;
constexpr int kItemFile = 3;
constexpr int kMonsterFile = 5;
// The opening's progress counts the three files' lengths and this.
constexpr qint64 kProgressExtra = 860;

}  // namespace

// The constructor builds the widgets, binds the boxes, adds the Bytes, Table and compare pages,
// and installs the document view last, once every widget it touches exists.
CharacterEditor::CharacterEditor()
    : EditorWindow(QStringLiteral("CharacterEditor"), QStringLiteral("Character Editor")) {
    buildPages();
    bindBoxes();
    alignNumbersRight(this);
    // The Bytes page finds the slot from the picked number. Character 3, for example, starts at
    // kFirstCharacterPosition + 2 * kCharacterSlotSize. Kind Characters has no name length, so 0
    // is passed.
    RecordBytesView = addBytesPage(this, CharacterTabs, [this] {
        if (!currentCharacter()) return RecordBytes::none(QStringLiteral("Pick a character to see the bytes of its slot."));
        const std::size_t position = kFirstCharacterPosition + kCharacterSlotSize * std::size_t(SelectedCharacter - 1);
        return readRecordBytes(dataFile(kCharacterFile), RecordKind::Characters, gameVersion(), position, 0,
                               [n = std::size_t(SelectedCharacter)](Bytes& data) {
                                   // The slot's own bytes: the writer on it alone.
                                   return writeCharacterSlot(data, table(), n);
                               });
    });
    // The Table page has one row per record in table(), and it watches every record so that
    // changes show up in the rows.
    RecordTable = addTablePage(
        this, CharacterTabs, [] { return int(table().records.size()); },
        [] { return watches(watchRecords(table().records)); });
    // Record numbers given to the Table page are 1-based, so record n maps to records.at(n - 1).
    RecordTable->setRecordNumbers(
        [](int record) { return recordFields(table().records.at(std::size_t(record) - 1), gameVersion()); });
    CompareView::Setup compare;
    // The compare page sets the loaded character records beside the reference tables' character
    // records, and reads the data file's path when it needs it.
    compare.table = comparedTable<CharacterRecord>(
        kCharacterFile, [] { return &table().records; },
        referenceRecords(&ReferenceTables::characters, &CharacterFile::records), [] { return dataFile(kCharacterFile); });
    compare.list = ListofCharacters;
    compare.shown = [this] { return SelectedCharacter; };
    compare.tabs = CharacterTabs;
    compare.tablePage = RecordTable;
    new CompareView(this, std::move(compare));
    // Levels are changed only by users who allowed it in the options.
    for (QLineEdit* box : LevelText) box->setReadOnly(!app::variables().LevelEdit);
    // Every box stays disabled until a character is picked from the roster or an undo step shows
    // one.
    SetCharacterFieldsEnabled(false);
    makeDocumentView();
}

void CharacterEditor::makeDocumentView() {
    EditorDocument::View view;
    // An edit's place is the character number plus the possession slot, so undoing a possession
    // edit returns to that slot.
    view.place = [this] { return EditPlace{SelectedCharacter, CurrentItemSlot}; };
    view.select = [this](const EditPlace& p) {
        SelectedCharacter = p.record;
        // A stored detail outside 1..kSlots is pulled back into range, so currentSlot() never sees
        // slot 0.
        CurrentItemSlot = std::clamp(p.detail, 1, kSlots);
    };
    view.show = [this](const EditPlace& p) {
        // A place with no record, such as one saved before any pick, changes nothing on screen.
        if (p.record < 1) return;
        ListofCharacters->showRecord(p.record);
        setSaveEnabled(true);
        SetCharacterFieldsEnabled(true);
        ShowCharacter();
        // The possession of the step, not the first.
        CurrentItemSlot = std::clamp(p.detail, 1, kSlots);
        NumberLabel->setText(QString::number(CurrentItemSlot));
        // The step buttons follow the slot: at slot 1 only the plus button works, and at kSlots
        // only the minus button works.
        ItemMinus->setEnabled(CurrentItemSlot > 1);
        ItemPlus->setEnabled(CurrentItemSlot < kSlots);
        ShowItemSlot();
    };
    view.name = [](const EditPlace& p) {
        CharacterFile& t = table();
        // A record number outside the table gives an empty name instead of throwing from at().
        if (p.record < 1 || std::size_t(p.record) > t.records.size()) return QString();
        // As the list shows it: a deleted slot by its mark.
        return fields::fromGameText(characterRosterText(t.at(std::size_t(p.record))));
    };
    view.current = [this] {
        CharacterRecord* c = currentCharacter();
        // With no character picked, there is nothing to watch and no change is recorded.
        return c ? watches(watchValue(*c)) : Watches{};
    };
    document()->setView(std::move(view));
    // The roster names each record as the list does (a deleted slot by its mark).
    ListofCharacters->followNames(document(), [](int record) {
        const CharacterFile& t = table();
        if (record < 1 || std::size_t(record) > t.records.size()) return QString();
        return fields::fromGameText(characterRosterText(t.records[std::size_t(record) - 1]));
    });
    // Ctrl+Z in the name box first puts back the name of the record.
    document()->trackBox(
        NameText,
        [this] {
            const CharacterRecord* c = currentCharacter();
            // Undo puts back the name only while the box is editable and its text differs from the
            // stored name. Otherwise Ctrl+Z goes to the document.
            return c && !NameText->isReadOnly() && NameText->text() != nameText(c->Name);
        },
        [this] {
            if (const CharacterRecord* c = currentCharacter()) NameText->setText(nameText(c->Name));
        });
}

void CharacterEditor::buildPages() {
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    QLabel* title = titleLabel(QStringLiteral("Character Editor"), content);
    QPalette red = title->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    title->setPalette(red);
    outer->addWidget(title);
    auto* root = new QHBoxLayout;
    outer->addLayout(root, 1);

    // The roster and the window's buttons.
    auto* side = new QVBoxLayout;
    // The roster's filter box sits above the list and narrows the list as the user types.
    ListofCharacters = makeRecordList(QStringLiteral("ListofCharacters"), QStringLiteral("Characters"), content);
    side->addWidget(ListofCharacters->addFilterBox());
    side->addWidget(ListofCharacters, 1);
    Undelete = new QPushButton(QStringLiteral("&Un-delete all characters"), content);
    Undelete->setObjectName(QStringLiteral("Undelete"));
    side->addWidget(Undelete);
    makeStandardButtons(content);
    side->addLayout(standardButtonRow());
    root->addLayout(side);

    CharacterTabs = new QTabWidget(content);
    CharacterTabs->setObjectName(QStringLiteral("CharacterTabs"));
    root->addWidget(CharacterTabs, 1);

    // The pages, built in the order of their tabs.
    QWidget* general = buildGeneralPage();
    QWidget* levels = buildGuildLevelsPage();
    QWidget* possessions = buildPossessionsPage();
    QWidget* resistances = buildResistancesPage();
    QWidget* companions = buildCompanionsPage();
    QWidget* statistics = buildStatisticsPage();
    QWidget* experience = buildExperiencePage();

    // The tab labels appear exactly as written here, including their spelling.
    CharacterTabs->addTab(general, QStringLiteral("General"));
    CharacterTabs->addTab(levels, QStringLiteral("Guild Lvls"));
    CharacterTabs->addTab(possessions, QStringLiteral("Posessions"));
    CharacterTabs->addTab(resistances, QStringLiteral("Resistances"));
    CharacterTabs->addTab(companions, QStringLiteral("Companions"));
    CharacterTabs->addTab(statistics, QStringLiteral("Statistics"));
    CharacterTabs->addTab(experience, QStringLiteral("Experience"));
    CharacterTabs->setCurrentIndex(0);
    // Every page's tab is shown at once: the window is as wide as the seven tabs.
    CharacterTabs->tabBar()->setUsesScrollButtons(false);

    // The name lists take type-ahead; their keys, wheel and leaving are handled here.
    for (QComboBox* c : {NameofItem, CompRace[0], CompRace[1], CompRace[2], CompRace[3]}) {
        c->setEditable(true);
        // No Qt completer is set: comboKey does the type-ahead through AutoCompleteCombo, and the
        // event filter is placed on both the box and its line edit, because typed keys reach the
        // line edit.
        c->setCompleter(nullptr);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(20);
        // Each list is at least as wide as 22 'M' characters in the box's font, so long names stay
        // readable.
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QString(22, QLatin1Char('M'))));
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }

    connect(ListofCharacters, &RecordListBox::picked, this, &CharacterEditor::ListofCharacters_Click);
    connect(Undelete, &QPushButton::clicked, this, &CharacterEditor::Undelete_Click);

    setContent(content);
}

void CharacterEditor::bindBoxes() {
    // The Table page's columns follow the order the boxes are bound in.
    bindGeneralPage();
    // The bind order differs from the tab order, so the Table columns run General, Statistics,
    // Resistances, Guild Lvls, Possessions, Experience, then Companions.
    bindStatisticsPage();
    bindResistancesPage();
    bindGuildLevelsPage();
    bindPossessionsPage();
    bindExperiencePage();
    bindCompanionsPage();
}

fields::RecordFields<CharacterRecord> CharacterEditor::characterFields() {
    return fields::RecordFields<CharacterRecord>([this] { return currentCharacter(); });
}

std::function<std::optional<int>()> CharacterEditor::characterCode(std::int16_t CharacterRecord::*member) {
    return memberValue<CharacterRecord>([this] { return currentCharacter(); }, member);
}

std::function<void(int)> CharacterEditor::storeCharacterCode(std::int16_t CharacterRecord::*member) {
    return memberStore<CharacterRecord>([this] { return currentCharacter(); }, member);
}

CharacterRecord* CharacterEditor::currentCharacter() {
    CharacterFile& t = table();
    // Records are numbered from 1; 0 (no pick) and numbers past the table's end both give null.
    if (SelectedCharacter < 1 || std::size_t(SelectedCharacter) > t.records.size()) return nullptr;
    return &t.at(std::size_t(SelectedCharacter));
}

ItemSlot* CharacterEditor::currentSlot() {
    CharacterRecord* c = currentCharacter();
    // The slot pointer is valid only while the character's ItemSlots vector is not resized.
    if (!c || CurrentItemSlot < 1 || CurrentItemSlot > kSlots) return nullptr;
    return &c->ItemSlots[std::size_t(CurrentItemSlot - 1)];
}

// --- reading and writing ------------------------------------------------------------------

bool CharacterEditor::readFiles(bool) {
    const GameVersion v = gameVersion();
    const std::filesystem::path characterFile = dataFile(kCharacterFile);
    const std::filesystem::path itemFile = dataFile(kItemFile);
    const std::filesystem::path monsterFile = dataFile(kMonsterFile);
    const qint64 characterLength = fileLength(characterFile);
    const qint64 itemLength = fileLength(itemFile);
    // The progress total is the three file lengths plus kProgressExtra, and the last show() call
    // reaches exactly this total.
    ProgressScope progress(characterLength + itemLength + fileLength(monsterFile) + kProgressExtra);

    CharacterFile& t = table();
    // Reading starts from an empty table, so nothing from an earlier read is left behind.
    t = CharacterFile{};
    // The reader counts slots; the window shows the position reached in the file.
    const Progress bySlot = [&](std::size_t done, std::size_t) {
        // Positions are 1-based, so kFirstCharacterPosition - 1 bytes come before slot 1. The
        // shown value is capped at the file length, in case the reader counts slots past a short
        // file.
        progress.show(std::min<qint64>(characterLength, qint64(kFirstCharacterPosition - 1 + kCharacterSlotSize * done)));
    };
    // Only a failure to read the character file stops the opening. Failures in the name files
    // become warnings.
    if (const Status s = loadCharacters(characterFile, t, bySlot); !s) {
        fileFailure(QStringLiteral("The characters could not be read"), s);
        return false;
    }
    addWarnings(t.warnings);
    ListofCharacters->clear();
    for (std::size_t n = 1; n <= t.records.size(); ++n)
        ListofCharacters->addRecord(fields::fromGameText(characterRosterText(t.at(n))), int(n));
    progress.show(characterLength);

    // Without a name list the possessions and companions still show and keep their values.
    ItemTable& it = items();
    it = ItemTable{};
    // A failed name file becomes a warning that gives the file name and position 1. The lists are
    // then filled from whatever table results, which may be empty.
    if (const Status s = ReadCharacterItemNames(itemFile, v, it); !s)
        addWarnings({ReadWarning{itemFile.filename().string(), 1, s.message}});
    addWarnings(it.warnings);
    progress.show(characterLength + itemLength);

    MonsterTable& mt = monsters();
    mt = MonsterTable{};
    if (const Status s = ReadCharacterMonsterNames(monsterFile, v, mt); !s)
        addWarnings({ReadWarning{monsterFile.filename().string(), 1, s.message}});
    addWarnings(mt.warnings);
    fillNameLists();
    progress.show(characterLength + itemLength + fileLength(monsterFile) + kProgressExtra);
    return true;
}

void CharacterEditor::fillNameLists() {
    // Each list is filled in one insertion: a thousand single additions to a
    // combo box's model cost more than reading every file.
    {
        const ItemTable& it = items();
        QStringList names;
        names.reserve(static_cast<qsizetype>(it.records.size()));
        for (std::size_t r = 1; r <= it.records.size(); ++r)
            names.append(r == 1 ? QStringLiteral("<none>") : fields::fromGameText(it.records[r - 1].Name));
        // Signals are blocked so that clearing and refilling the list does not store anything in
        // the shown slot.
        const QSignalBlocker block(NameofItem);
        NameofItem->clear();
        NameofItem->addItems(names);
        NameofItem->setCurrentIndex(-1);
    }
    const MonsterTable& mt = monsters();
    QStringList names;
    names.reserve(static_cast<qsizetype>(mt.records.size()));
    for (std::size_t m = 1; m <= mt.records.size(); ++m)
        names.append(m == 1 ? QStringLiteral("<none>") : fields::fromGameText(mt.records[m - 1].Name));
    for (QComboBox* list : CompRace) {
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(names);
        list->setCurrentIndex(-1);
        // Companion lists start with no current entry and the edit text "<None>";
        // showCompanionsPage picks the entries later.
        list->setEditText(QStringLiteral("<None>"));
    }
}

tavrel::Status CharacterEditor::writeFiles(ProgressScope& progress) {
    // Only the character file is written; the item and monster files are only read.
    return saveCharacters(dataFile(kCharacterFile), table(), progress.reporter());
}

QString CharacterEditor::savedMessage() const { return QStringLiteral("Characters have been saved!"); }

void CharacterEditor::commitFocusedBox() {
    // The name is otherwise stored only on focus-out (see eventFilter), so a save commits a name
    // that is still being typed.
    if (NameText->hasFocus()) NameText_Commit(false);
}

void CharacterEditor::clearFields() {
    // Setting the selection to 0 makes currentCharacter() return null, which disables key handling
    // and showing until the next pick.
    SelectedCharacter = 0;
    ListofCharacters->clear();
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box == NameText || NumericField::of(box)) box->clear();
    StatusText->clear();
    PicNum->clear();
    ItemEquipped->clear();
    for (QLabel* l : QuestLabel) l->clear();
    // choose with -1 leaves each list without an entry.
    for (QComboBox* c : {RaceText, SexText, AlignmentText, CurGuild, ItemAlignment}) choose(c, -1);
    for (QComboBox* c : {NameofItem, CompRace[0], CompRace[1], CompRace[2], CompRace[3]}) {
        const QSignalBlocker block(c);
        c->clear();
    }
    CurrentItemSlot = 1;
    NumberLabel->setText(QStringLiteral("1"));
    setSaveEnabled(false);
    SetCharacterFieldsEnabled(false);
}

// --- showing --------------------------------------------------------------------------------

void CharacterEditor::ListofCharacters_Click(int index) {
    SelectedCharacter = index;
    setSaveEnabled(true);
    // A roster click always starts at possession slot 1, even if another slot was shown before.
    CurrentItemSlot = 1;
    NumberLabel->setText(QStringLiteral("1"));
    SetCharacterFieldsEnabled(true);
    ShowCharacter();
    // The Bytes page is refreshed after the character is shown, so it reads the newly picked slot.
    RecordBytesView->refresh();
}

void CharacterEditor::SetCharacterFieldsEnabled(bool on) {
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box == NameText || NumericField::of(box)) box->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{
             RaceText, SexText, AlignmentText, ReturnButton, ResurrectButton, QuestButton, PictureNumber, CurGuild,
             ItemPlus, ItemEquipped, NameofItem, ItemAlignment, SetAll})
        w->setEnabled(on);
    for (int i = 0; i < 4; ++i) {
        ResetComp[i]->setEnabled(on);
        CompRace[i]->setEnabled(on);
    }
    // A pick leaves the step back disabled: slot 1 is shown.
    ItemMinus->setEnabled(false);
    // Tavrel I characters have no picture to choose.
    if (isGameI()) PictureNumber->setEnabled(false);
}

void CharacterEditor::ShowCharacter() {
    CharacterRecord* c = currentCharacter();
    // Without a valid pick nothing is shown, and the pages keep their previous contents.
    if (!c) return;
    // Every page's number boxes first: the companions and the possession slot
    // show theirs again once their lists are chosen.
    NumericField::showAll(this);
    showGeneralPage(*c);
    showGuildLevelsPage(*c);
    showExperiencePage(*c);
    showCompanionsPage();
    showPossessionsPage();
}

// --- the name lists' keys and leaving ---------------------------------------------------------

bool CharacterEditor::comboKey(QComboBox* box, QKeyEvent* key) {
    // Without a character, or while the list is disabled, the key goes to the box. Ctrl, Alt and
    // Meta combinations also pass through, so shortcuts keep working.
    if (!currentCharacter() || !box->isEnabled()) return false;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    int code = app::keyAsciiOf(key);
    if (code == 0) return false;
    app::AutoCompleteCombo(box, code);
    if (code != 0) return false;  // not a typed character: the box handles it
    // The pick shows the record again; the completed tail stays selected for the next key.
    const QString text = box->lineEdit()->text();
    const int start = box->lineEdit()->selectionStart();
    // If the typed text matches no entry, the list first falls back to the slot's stored item
    // (when that index is in range), then picks whatever index the list now has.
    if (box == NameofItem) {
        if (box->currentIndex() < 0) {
            const ItemSlot* s = currentSlot();
            if (s && s->ItemIndex >= 0 && s->ItemIndex < knownEntries(box)) choose(box, s->ItemIndex);
        }
        pickItem(box->currentIndex(), false);
    } else {
        // k is the 1-based companion number, taken from the box's position in CompRace.
        const int k = int(std::find(CompRace.begin(), CompRace.end(), box) - CompRace.begin()) + 1;
        if (box->currentIndex() < 0) showCompanion(k);
        pickCompanion(k, box->currentIndex());
    }
    // If picking left the text unchanged, the completed tail is selected again, so the next typed
    // key replaces it.
    if (box->lineEdit()->text() == text && start >= 0) box->lineEdit()->setSelection(start, int(text.size()) - start);
    return true;
}

void CharacterEditor::comboLeft(QComboBox* box) {
    // Only an emptied list is handled; any other text stays as typed until a pick stores it.
    if (!currentCharacter() || !box->currentText().isEmpty()) return;
    // An emptied list shows its record's entry again; nothing is stored.
    if (box == NameofItem) {
        ShowItemSlot();
        return;
    }
    const int k = int(std::find(CompRace.begin(), CompRace.end(), box) - CompRace.begin()) + 1;
    QComboBox* list = CompRace[std::size_t(k - 1)];
    const CompanionSlot& s = currentCharacter()->CompanionSlots[std::size_t(k - 1)];
    if (s.MonsterIndex == -1)
        choose(list, 0);
    else if (s.MonsterIndex >= 0 && s.MonsterIndex < knownEntries(list))
        choose(list, s.MonsterIndex);
    else
        showCompanion(k);
}

bool CharacterEditor::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Focus-outs that do not really move focus elsewhere, such as a popup opening, are ignored.
    auto leaving = [event] { return fields::focusReallyMoves(event); };
    if (watched == NameText && type == QEvent::FocusOut && leaving()) NameText_Commit(false);
    for (QComboBox* box : {NameofItem, CompRace[0], CompRace[1], CompRace[2], CompRace[3]}) {
        if (watched != box && watched != box->lineEdit()) continue;
        if (type == QEvent::KeyPress && comboKey(box, static_cast<QKeyEvent*>(event))) return true;
        if (type == QEvent::FocusOut && leaving()) comboLeft(box);
        if (type == QEvent::Wheel && box == NameofItem && watched == box && box->isEnabled() && currentCharacter()) {
            // Turning the wheel over the item list scrolls it: the slot gets the
            // item shown, with all its charges.
            const int step = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -1 : 1;
            // Wheel up steps back one entry and wheel down steps forward. Stepping from entry 0
            // upwards stays at 0, and nothing is stored.
            const int next = std::clamp(box->currentIndex() + step, 0, knownEntries(box) - 1);
            if (next >= 0 && next != box->currentIndex()) {
                choose(box, next);
                NameofItem_Scroll();
            }
            // The wheel event is consumed even when the entry does not change, so the combo's own
            // wheel handling never runs.
            return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}

// --- actions on whole characters ---------------------------------------------------------------

void CharacterEditor::Undelete_Click() {
    setSaveEnabled(true);
    CharacterFile& t = table();
    // The action watches the count and every record, which are exactly the values the lambda
    // changes.
    action(Undelete->text(), watches(watchValue(t.CharacterCount), watchRecords(t.records)), [&] {
        // The count becomes the number of slots, capped at INT16_MAX so it fits the 16-bit field.
        t.CharacterCount = static_cast<std::int16_t>(std::min<std::size_t>(t.SlotCount, INT16_MAX));
        int counter = 1;
        for (CharacterRecord& c : t.records) {
            // Only slots whose name is the blank mark are renamed, numbered in roster order: if
            // slots 2 and 5 are blank, they become "Undeleted Character 1" and "Undeleted
            // Character 2".
            if (c.Name != kBlankName) continue;
            std::string name = "Undeleted Character " + std::to_string(counter++);
            // resize pads the name with spaces to the fixed name width, and it would also cut a
            // longer name down to that width.
            name.resize(kCharacterNameWidth, ' ');
            c.Name = name;
        }
    });
    // The roster is rebuilt because deleted slots were listed by their mark and now have names.
    ListofCharacters->clear();
    for (std::size_t n = 1; n <= t.records.size(); ++n)
        ListofCharacters->addRecord(fields::fromGameText(characterRosterText(t.at(n))), int(n));
    if (CharacterRecord* c = currentCharacter()) {
        // The character shown keeps its place in the roster and shows its new name,
        // so leaving the name box cannot blank it again.
        ListofCharacters->setCurrentRow(ListofCharacters->rowOf(SelectedCharacter));
        NameText->setText(nameText(c->Name));
    }
}

void registerCharacterEditor(std::vector<app::EditorLaunch>& launches) {
    // The launcher's button for this editor uses the object name CharacterEditorButton.
    EditorWindow::registerFor<CharacterEditor>(launches, QStringLiteral("CharacterEditorButton"));
}

}  // namespace tavrel::editors
