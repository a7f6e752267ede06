/*
 * Edits the names and descriptions of monsters, items and spells, with one tab page for each kind
 * after an instructions tab, all backed by the shared CustomiserData. Each Page holds its kind,
 * its widgets, the picked record and the last name it accepted. List_Click loads a record into the
 * boxes, Name_Change and D_Change write typing into the tables through edit(), and Name_LostFocus
 * restores an emptied name. readFiles loads everything and fills the lists, and writeFiles saves
 * all of it back. A document view addresses entries as a record and a kind, and one CompareView
 * per kind uses ComparedNames to show and restore the reference set's names and descriptions.
 */
#include "editors/customiser/customiser.h"

#include "editors/compare/compare_view.h"
#include "editors/compare/reference_set.h"
#include "app/variables.h"
#include "fields/qt/text_boxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace tavrel::editors {
namespace {

// Every page reads and writes this one shared CustomiserData.
CustomiserData& tables() { return app::variables().tables.CustomiserData; }

// page() and the kChangedOnly names index by each kind's enum value, cast to an index.
constexpr NameFileKind kKinds[3] = {NameFileKind::Monsters, NameFileKind::Items, NameFileKind::Spells};

// Tavrel I: the longest name each name box takes (the spell records have room
// for 35, the box takes 24 as the game does).
int gameINameLimit(NameFileKind kind) {
    // Any kind not listed falls through to 24.
    switch (kind) {
    case NameFileKind::Monsters: return 24;
    case NameFileKind::Items: return 37;
    case NameFileKind::Spells: return 24;
    }
    return 24;
}

// What the progress of a Tavrel II read counts besides the record files' bytes.
constexpr qint64 kProgressExtra = 200;

QString recordWord(NameFileKind kind) { return QString::fromLatin1(nameFileShape(kind).record); }

// For example, indexed("InstructionText", 1) gives "InstructionText(1)".
QString indexed(const char* name, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i); }

// A page's names against the reference set's: an entry differs in its name, its
// description, or any byte of the record it keeps as read.
class ComparedNames final : public ComparedTable {
public:
    explicit ComparedNames(NameFileKind kind) : kind_(kind) {}
    int file() const override { return nameFileShape(kind_).fileNumber; }
    bool available() const override { return reference() != nullptr; }
    int count() const override { return int(tables().names(kind_).entries.size()); }
    const void* record(int index) const override { return live(index); }
    bool differs(int index) const override { return differences(index).differs(); }
    RecordDifferences differences(int index) const override {
        RecordDifferences out;
        const NameEntry* l = live(index);
        // Indexes are 1-based. With no live entry there is nothing to compare, so the differences
        // are empty.
        if (!l) return out;
        const NameEntry* r = original(index);
        // With no reference record, the entry is marked missing and only its name is reported.
        out.missing = !r;
        const QString name = fields::fromGameText(l->Name);
        const QString description = descriptionText(tables(), index);
        if (!r) {
            out.fields.push_back({"Name", name, {}, 0, 0, false, true});
            return out;
        }
        if (l->Name != r->Name) out.fields.push_back({"Name", name, fields::fromGameText(r->Name)});
        const QString originalDescription = descriptionText(*reference(), index);
        if (description != originalDescription) out.fields.push_back({"Description", description, originalDescription});
        auto bytesDiffering = [](const Bytes& a, const Bytes& b) {
            // Counts the length gap plus the differing positions in the shared length. For
            // example, {1,2,3} against {1,9,3,4} gives 1 + 1 = 2.
            std::size_t n = std::max(a.size(), b.size()) - std::min(a.size(), b.size());
            for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
            return n;
        };
        // Bytes kept as read, outside any named field, count as uncovered differences.
        out.uncoveredBytes = bytesDiffering(l->MiddleBytes, r->MiddleBytes) + bytesDiffering(l->TailBytes, r->TailBytes);
        if (l->DescriptionNumber != r->DescriptionNumber)
            out.fields.push_back({"DescriptionNumber", QString::number(l->DescriptionNumber),
                                  QString::number(r->DescriptionNumber), 0, 0, true});
        return out;
    }
    bool takeOriginal(int index, const std::vector<std::string>& fields) override {
        const NameEntry* r = original(index);
        // Fails if either the live entry or the reference entry is absent.
        if (!live(index) || !r) return false;
        bool ok = true;
        for (const std::string& f : fields) {
            // The call comes before "&& ok", so every requested field is still attempted after an
            // earlier failure.
            if (f == "Name") ok = renameEntry(tables().names(kind_), std::size_t(index), r->Name).ok && ok;
            // A reference entry with no description is skipped and does not change ok.
            if (f == "Description")
                if (const DescriptionEntry* d = entryDescription(*reference(), kind_, std::size_t(index)))
                    ok = setEntryDescription(tables(), kind_, std::size_t(index), d->Text).ok && ok;
        }
        return ok;
    }
    void withOriginal(int, const std::function<void()>& f) override { f(); }
    std::size_t recordSize() const override { return sizeof(NameEntry); }
    void keepSaved() override {
        saved_.clear();
        // Takes a snapshot of records 1 to count: each name and its description text, as unsaved()
        // compares them.
        for (int i = 1; i <= count(); ++i) saved_.push_back({live(i)->Name, descriptionText(tables(), i)});
    }
    bool unsaved(int index) const override {
        const NameEntry* l = live(index);
        if (!l) return false;
        // Entries past the snapshot were not there at the last read or save, so they count as
        // unsaved.
        if (index > int(saved_.size())) return true;
        const Saved& s = saved_[std::size_t(index - 1)];
        return l->Name != s.name || descriptionText(tables(), index) != s.description;
    }

private:
    // A name and its description as last read or saved (the only values the page edits).
    struct Saved {
        std::string name;
        QString description;
    };
    const CustomiserData* reference() const {
        const ReferenceTables* t = ReferenceSet::instance().tables();
        // Null when no reference set is loaded or it holds no customiser data. available() and
        // original() then report nothing to compare.
        return t && t->customiser ? &*t->customiser : nullptr;
    }
    NameEntry* live(int index) const {
        std::vector<NameEntry>& e = tables().names(kind_).entries;
        // Converts the 1-based index to a position in the vector, or null when out of range.
        return index >= 1 && index <= int(e.size()) ? &e[std::size_t(index - 1)] : nullptr;
    }
    const NameEntry* original(int index) const {
        const CustomiserData* d = reference();
        if (!d) return nullptr;
        const std::vector<NameEntry>& e = d->names(kind_).entries;
        return index >= 1 && index <= int(e.size()) ? &e[std::size_t(index - 1)] : nullptr;
    }
    QString descriptionText(const CustomiserData& d, int index) const {
        const DescriptionEntry* e = entryDescription(d, kind_, std::size_t(index));
        return e ? fields::fromGameText(e->Text) : QString();
    }
    NameFileKind kind_;
    std::vector<Saved> saved_;
};

}  // namespace

// The four instruction paragraphs. buildPages shows them in order and bolds the fourth.
const std::array<const char*, 4> Customiser::InstructionTexts = {
    "This area gives you the opportunity to examine and change the names and descriptions of all items, monsters "
    "and spells in the game.",
    "But before you go off and start editing everything in sight, it is only right that you should know exactly "
    "what this is doing to your precious Tavrel data files.",
    "Every time you save in this area, the editor effectively re-writes six data files - the monster/item/spell "
    "data and description files.  But don't worry, it's pretty safe because the files created use the data loaded "
    "from your files beforehand.",
    "The most important piece of advise though is this - BACKUP!!!!  By pressing the save button, you are agreeing "
    "to accept ALL blame for the consequences.  If you screw up your files and don't have back-ups then it's your "
    "own lookout."};

const QString Customiser::NoneSelected = QStringLiteral("None Selected!");

Customiser::Customiser() : EditorWindow(QStringLiteral("Customiser"), QStringLiteral("Customiser")) {
    // Each page gets its kind before buildPages, because buildNamePage captures p.kind in its
    // handlers.
    for (NameFileKind kind : kKinds) pages_[static_cast<std::size_t>(kind)].kind = kind;
    buildPages();
    // Save writes every name whether it changed or not, so it needs no pick first.
    setSaveEnabled(true);

    // A place is an entry (record) of a page (detail: the page's kind; -1 the instructions).
    EditorDocument::View view;
    // The place is the page whose list sits on the current tab. The instructions tab gives record
    // 0 with detail -1.
    view.place = [this] {
        for (Page& p : pages_)
            if (CustomiserTab->currentWidget() && CustomiserTab->currentWidget()->isAncestorOf(p.list))
                return EditPlace{p.selected, static_cast<int>(p.kind)};
        return EditPlace{0, -1};
    };
    view.select = [this](const EditPlace& place) {
        // A place with no page (detail below 0) changes nothing.
        if (place.detail >= 0) page(static_cast<NameFileKind>(place.detail)).selected = place.record;
    };
    view.show = [this](const EditPlace& place) {
        if (place.detail < 0 || place.record < 1) return;
        Page& p = page(static_cast<NameFileKind>(place.detail));
        // The tab order (Monsters, Spells, Items) differs from the kind order, so the page's tab
        // is found by what it contains, not by its index.
        for (int i = 0; i < CustomiserTab->count(); ++i)
            if (CustomiserTab->widget(i)->isAncestorOf(p.list)) CustomiserTab->setCurrentIndex(i);
        const NameTable& t = tables().names(p.kind);
        // The list line is refreshed from the table so it shows the entry's current name.
        if (const int row = p.list->rowOf(place.record); row >= 0) {
            p.list->item(row)->setText(fields::fromGameText(t.entries[std::size_t(place.record) - 1].Name));
            p.list->showRecord(place.record);
        }
        // Reloads the name and description boxes for the record.
        List_Click(p.kind, place.record);
    };
    view.name = [](const EditPlace& place) {
        if (place.detail < 0 || place.record < 1) return QString();
        const NameTable& t = tables().names(static_cast<NameFileKind>(place.detail));
        // A record past the table's end names nothing.
        if (std::size_t(place.record) > t.entries.size()) return QString();
        return fields::fromGameText(t.entries[std::size_t(place.record) - 1].Name);
    };
    view.current = [this] {
        Watches w;
        for (Page& p : pages_) {
            if (!CustomiserTab->currentWidget() || !CustomiserTab->currentWidget()->isAncestorOf(p.list)) continue;
            CustomiserData& d = tables();
            NameTable& t = d.names(p.kind);
            // Stops with no watches when the current page has no valid pick.
            if (p.selected < 1 || std::size_t(p.selected) > t.entries.size()) break;
            NameEntry& e = t.entries[std::size_t(p.selected) - 1];
            w.push_back(watchValue(e));
            DescriptionTable& dt = d.descriptions(p.kind);
            // DescriptionNumber is used as a 0-based index into the descriptions. -1, or a number
            // past the end, adds no watch.
            if (e.DescriptionNumber >= 0 && std::size_t(e.DescriptionNumber) < dt.entries.size())
                w.push_back(watchValue(dt.entries[std::size_t(e.DescriptionNumber)]));
        }
        return w;
    };
    document()->setView(std::move(view));

    for (NameFileKind kind : kKinds) {
        Page& p = page(kind);
        CompareView::Setup compare;
        compare.table = std::make_shared<ComparedNames>(kind);
        compare.list = p.list;
        compare.shown = [this, kind] { return page(kind).selected; };
        // A change concerns this compare view if it covers everything or falls on this kind's
        // page.
        compare.concerns = [kind](const DocumentChange& c) {
            return c.everything || c.place.detail == static_cast<int>(kind);
        };
        compare.buttonAfter = CloseButton;
        static const char* const kChangedOnly[] = {"MonsterChangedOnly", "ItemChangedOnly", "SpellChangedOnly"};
        compare.changedOnlyName = QString::fromLatin1(kChangedOnly[static_cast<std::size_t>(kind)]);
        // Name and Description differences are shown against this page's own boxes; other fields
        // get no box of their own.
        compare.ownBoxes = [this, kind](int, const RecordDifferences& diff) {
            std::vector<CompareView::Setup::OwnBox> boxes;
            Page& shown = page(kind);
            for (const FieldDifference& d : diff.fields) {
                if (d.field == "Name") boxes.push_back({shown.name, QStringLiteral("Name"), d.original, d.field});
                if (d.field == "Description")
                    boxes.push_back({shown.description, QStringLiteral("Description"), d.original, d.field});
            }
            return boxes;
        };
        new CompareView(this, std::move(compare));
    }
}

Customiser::Page& Customiser::page(NameFileKind kind) { return pages_[static_cast<std::size_t>(kind)]; }

void Customiser::buildPages() {
    auto* content = new QWidget;
    auto* root = new QVBoxLayout(content);

    CustomiserTab = new QTabWidget(content);
    CustomiserTab->setObjectName(QStringLiteral("CustomiserTab"));
    root->addWidget(CustomiserTab, 1);

    // Instructions.
    auto* instructions = new QWidget;
    instructions->setObjectName(QStringLiteral("InstructionsPage"));
    auto* il = new QVBoxLayout(instructions);
    il->setSpacing(14);
    for (int i = 0; i < 4; ++i) {
        InstructionText[i] = new QLabel(QString::fromLatin1(InstructionTexts[i]), instructions);
        InstructionText[i]->setObjectName(indexed("InstructionText", i + 1));
        InstructionText[i]->setWordWrap(true);
        il->addWidget(InstructionText[i]);
    }
    // The last, the warning to make a backup, stands out.
    QFont bold = InstructionText[3]->font();
    bold.setBold(true);
    InstructionText[3]->setFont(bold);
    il->addStretch();
    CustomiserTab->addTab(instructions, QStringLiteral("Instructions"));

    Page& monsters = page(NameFileKind::Monsters);
    Page& spells = page(NameFileKind::Spells);
    Page& items = page(NameFileKind::Items);
    // Each page is built into a Page first, then its widgets are also kept in the named members
    // below.
    CustomiserTab->addTab(buildNamePage(monsters, "MonstersList", "MonsterName", "MonsterD", QStringLiteral("Monster")),
                          QStringLiteral("Monsters"));
    CustomiserTab->addTab(buildNamePage(spells, "SpellsList", "SpellName", "SpellD", QStringLiteral("Spell")),
                          QStringLiteral("Spells"));
    CustomiserTab->addTab(buildNamePage(items, "ItemsList", "ItemName", "ItemD", QStringLiteral("Item")),
                          QStringLiteral("Items"));
    MonstersList = monsters.list;
    MonsterName = monsters.name;
    MonsterD = monsters.description;
    SpellsList = spells.list;
    SpellName = spells.name;
    SpellD = spells.description;
    ItemsList = items.list;
    ItemName = items.name;
    ItemD = items.description;

    makeStandardButtons(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ModifiedMarker);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CloseButton);
    buttons->addWidget(RevertButton);
    buttons->addStretch();
    root->addLayout(buttons);

    setContent(content);
}

QWidget* Customiser::buildNamePage(Page& p, const char* listName, const char* nameBox, const char* descriptionBox,
                                   const QString& word) {
    auto* w = new QWidget;
    // For example, "MonstersList" names the page "MonstersPage".
    w->setObjectName(QString::fromLatin1(listName).replace(QStringLiteral("List"), QStringLiteral("Page")));
    auto* g = new QGridLayout(w);
    g->setHorizontalSpacing(12);

    p.list = new RecordListBox(w);
    p.list->setObjectName(QString::fromLatin1(listName));
    p.list->setAccessibleName(word + QStringLiteral("s"));
    p.name = new QLineEdit(w);
    p.name->setObjectName(QString::fromLatin1(nameBox));
    p.name->setAccessibleName(word + QStringLiteral(" name"));
    p.name->setValidator(new fields::GameTextValidator(p.name));
    p.description = new QPlainTextEdit(w);
    p.description->setObjectName(QString::fromLatin1(descriptionBox));
    p.description->setAccessibleName(word + QStringLiteral(" description"));
    // The boxes start read-only, showing NoneSelected, until List_Click loads a record.
    p.description->setPlainText(NoneSelected);
    fields::limitGameLines(p.description, kDescriptionMaxLength);
    for (QWidget* box : std::initializer_list<QWidget*>{p.name, p.description}) fields::selectAllOnEntering(box);
    p.name->setReadOnly(true);
    p.description->setReadOnly(true);

    // Wide enough for the longest Tavrel I name (37 characters).
    const int nameWidth = p.name->fontMetrics().averageCharWidth() * 40 + 16;
    p.list->setMinimumSize(nameWidth, 320);
    p.name->setMinimumWidth(nameWidth);
    p.description->setMinimumSize(p.description->fontMetrics().averageCharWidth() * 64, 320);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new QLabel(word + QStringLiteral("s:"), w));
    head->addWidget(p.list->addFilterBox(word + QStringLiteral("Filter")), 1);
    g->addLayout(head, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Description:"), w), 0, 1);
    g->addWidget(p.list, 1, 0);
    g->addWidget(p.description, 1, 1, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Name:"), w), 2, 0);
    g->addWidget(p.name, 3, 0);
    g->setRowStretch(1, 1);
    g->setColumnStretch(1, 1);

    const NameFileKind kind = p.kind;
    // Each handler captures its kind, so one set of methods serves all three pages.
    connect(p.list, &RecordListBox::picked, this, [this, kind](int k) { List_Click(kind, k); });
    connect(p.name, &QLineEdit::textEdited, this, [this, kind] { Name_Change(kind); });
    connect(p.name, &QLineEdit::editingFinished, this, [this, kind] { Name_LostFocus(kind); });
    connect(p.description, &QPlainTextEdit::textChanged, this, [this, kind] { D_Change(kind); });
    return w;
}

// --- reading and writing ------------------------------------------------------------------

bool Customiser::readFiles(bool) {
    const GameVersion v = gameVersion();
    // Tavrel II shows its progress over the three record files.
    std::optional<ProgressScope> progress;
    if (!isGameI()) {
        qint64 total = kProgressExtra;
        for (NameFileKind kind : kKinds) total += fileLength(dataFile(nameFileShape(kind).fileNumber));
        progress.emplace(total);
    }
    CustomiserData& d = tables();
    const Status s = loadCustomiser(app::dataDirectoryPath(), v.game, v.gameIIVersion, d,
                                    progress ? progress->reporter() : Progress{});
    // Warnings are shown even when the read fails.
    addWarnings(d.warnings());
    if (!s) {
        // Nothing read, nothing to save: Re-load may try again.
        d = CustomiserData{};
        SaveButton->setEnabled(false);
        fileFailure(QStringLiteral("The names and descriptions could not be read"), s);
        return false;
    }
    SaveButton->setEnabled(true);
    fillLists();
    return true;
}

void Customiser::fillLists() {
    for (Page& p : pages_) {
        p.list->setRecordNames(tables().names(p.kind).entries);
    }
}

tavrel::Status Customiser::writeFiles(ProgressScope&) {
    // A name box left empty gets its name back before anything is written.
    for (Page& p : pages_)
        if (p.selected && p.name->text().isEmpty()) Name_LostFocus(p.kind);
    return saveCustomiser(app::dataDirectoryPath(), tables());
}

// The recovery write saves the tables as they are, without the empty-box check.
tavrel::Status Customiser::writeForRecovery(ProgressScope&) { return saveCustomiser(app::dataDirectoryPath(), tables()); }

QString Customiser::savedMessage() const { return QStringLiteral("     Everything Saved !"); }

QString Customiser::saveFailedHeading() const { return QStringLiteral("The names and descriptions were not saved"); }

void Customiser::clearFields() {
    for (Page& p : pages_) {
        p.selected = 0;
        p.lastName.clear();
        // The name boxes keep their last text until an entry is picked.
        p.name->setReadOnly(true);
        setDescriptionText(p, NoneSelected, false);
        p.list->clear();
    }
}

// --- picking and editing --------------------------------------------------------------------

void Customiser::List_Click(NameFileKind kind, int k) {
    Page& p = page(kind);
    const NameTable& t = tables().names(kind);
    // A pick out of range is ignored and the earlier pick stays.
    if (k < 1 || std::size_t(k) > t.entries.size()) return;
    p.selected = k;
    const NameEntry& e = t.entries[std::size_t(k) - 1];
    // The name as picked becomes the fallback if the box is emptied.
    p.lastName = e.Name;
    // Tavrel I names are kept within their record's room; a longer name read from
    // the file is still shown whole.
    p.name->setMaxLength(isGameI() ? std::max<int>(gameINameLimit(kind), int(e.Name.size())) : 32767);
    p.name->setText(fields::fromGameText(e.Name));
    p.name->setReadOnly(false);
    showDescription(p);
}

void Customiser::showDescription(Page& p) {
    const CustomiserData& d = tables();
    const NameEntry& e = d.names(p.kind).entries[std::size_t(p.selected) - 1];
    // Tavrel I, and entries numbered -1, get a fixed read-only message instead of a description.
    if (isGameI() || e.DescriptionNumber == -1) {
        setDescriptionText(p,
                           QStringLiteral("Either no description is allowed for this %1 or this is a Tavrel I file!  Sorry.")
                               .arg(recordWord(p.kind)),
                           false);
        return;
    }
    const DescriptionTable& table = d.descriptions(p.kind);
    if (const DescriptionEntry* text = entryDescription(d, p.kind, std::size_t(p.selected))) {
        // A file that could not be read whole cannot be rewritten: its texts are shown only.
        setDescriptionText(p, fields::fromGameLines(text->Text), table.complete);
        return;
    }
    // The entry's number points at no description, so the number, the count and the file name are
    // shown read-only.
    setDescriptionText(p,
                       QStringLiteral("This %1's description number, %2, is not one of the %3 descriptions of %4.")
                           .arg(recordWord(p.kind))
                           .arg(e.DescriptionNumber)
                           .arg(table.entries.size())
                           .arg(QString::fromStdString(dataFileName(nameFileShape(p.kind).descriptionFile))),
                       false);
}

void Customiser::setDescriptionText(Page& p, const QString& text, bool editable) {
    // setPlainText fires textChanged. Setting filling_ and read-only first makes D_Change ignore
    // that text as an edit.
    filling_ = true;
    p.description->setReadOnly(true);
    p.description->setPlainText(text);
    p.description->setReadOnly(!editable);
    filling_ = false;
}

void Customiser::Name_Change(NameFileKind kind) {
    Page& p = page(kind);
    // Ignored when nothing is picked or the box is read-only.
    if (!p.selected || p.name->isReadOnly()) return;
    const std::optional<std::string> bytes = fields::toGameText(p.name->text());
    if (!bytes) return;  // the box's validator lets no such text in
    NameTable& t = tables().names(kind);
    // An empty name would end the game's list here: the entry keeps its name
    // until the box holds one again.
    const std::string& name = bytes->empty() ? p.lastName : *bytes;
    bool renamed = false;
    edit(QStringLiteral("Name"), p.name, [&] { renamed = static_cast<bool>(renameEntry(t, std::size_t(p.selected), name)); });
    // The list line changes only if renameEntry succeeded.
    if (!renamed) return;
    if (const int row = p.list->rowOf(p.selected); row >= 0) p.list->item(row)->setText(fields::fromGameText(name));
}

void Customiser::Name_LostFocus(NameFileKind kind) {
    Page& p = page(kind);
    if (!p.selected || p.name->isReadOnly()) return;
    if (!p.name->text().isEmpty()) {
        // Leaving a box with text in it makes the table's current name the new fallback.
        p.lastName = tables().names(kind).entries[std::size_t(p.selected) - 1].Name;
        return;
    }
    // An empty box gets the fallback name back, followed by a warning.
    const QString name = fields::fromGameText(p.lastName);
    p.name->setText(name);
    message(QStringLiteral("A name cannot be empty: the game takes an empty name for the end of its list, and "
                           "every %1 after this one would be lost.\n\nThe name is \"%2\" again.")
                .arg(recordWord(kind), name),
            QMessageBox::Warning);
}

void Customiser::D_Change(NameFileKind kind) {
    Page& p = page(kind);
    if (filling_ || !p.selected || p.description->isReadOnly() || isGameI()) return;
    const std::optional<std::string> bytes = fields::toGameLines(p.description->toPlainText());
    if (!bytes) return;  // refused as it was typed
    edit(QStringLiteral("Description"), p.description,
         [&] { (void)setEntryDescription(tables(), kind, std::size_t(p.selected), *bytes); });
}

void registerCustomiser(std::vector<app::EditorLaunch>& launches) {
    EditorWindow::registerFor<Customiser>(launches, QStringLiteral("CustomiserButton"));
}

}  // namespace tavrel::editors
