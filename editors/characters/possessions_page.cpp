// The character editor's "Posessions" page: the gold on the character and in
// the bank, and the 39 item slots, one shown at a time.
#include "editors/characters/character_editor.h"
#include "editors/characters/character_parts.h"

#include "editors/form_rows.h"
#include "fields/qt/numeric_field.h"

#include <QGridLayout>

#include <algorithm>

namespace tavrel::editors {
namespace {

using namespace character_parts;
using fields::atLeast;
using fields::atMost;
using fields::atMostValueOf;
using fields::NumericField;
using fields::NumericFieldRule;

// A possession's charges never go above this, whatever the item holds.
constexpr int kChargesMax = 1000;

}  // namespace

// Builds the page's widgets and grid and connects the slot buttons and the two lists; tying the
// boxes to the record is left to bindPossessionsPage. Each grid row holds a label in column 0 and
// its control in column 1. The counter r ends one past the last row, so setRowStretch(r, 1) pushes
// every row to the top, and the stretch on column 2 keeps the controls at their own widths.
QWidget* CharacterEditor::buildPossessionsPage() {
    auto* possessions = new QWidget;
    possessions->setObjectName(QStringLiteral("PossessionsPage"));
    auto* pg = new QGridLayout(possessions);
    pg->setVerticalSpacing(10);
    GoldText = numberBox(QStringLiteral("GoldText"), 15, possessions);
    BankGoldText = numberBox(QStringLiteral("BankGoldText"), 15, possessions);
    NumberLabel = new QLabel(QStringLiteral("1"), possessions);
    NumberLabel->setObjectName(QStringLiteral("NumberLabel"));
    QFont bold = NumberLabel->font();
    bold.setBold(true);
    NumberLabel->setFont(bold);
    // Sized for the two-digit text "39" plus 8 pixels, so the row keeps its width as the number
    // goes from 1 to 39.
    NumberLabel->setMinimumWidth(NumberLabel->fontMetrics().horizontalAdvance(QStringLiteral("39")) + 8);
    NumberLabel->setAlignment(Qt::AlignCenter);
    // The captions are only signs, so the accessible names carry their meaning; "&" makes the sign
    // its Alt access key.
    ItemPlus = new QPushButton(QStringLiteral("&+"), possessions);
    ItemPlus->setObjectName(QStringLiteral("ItemPlus"));
    ItemPlus->setAccessibleName(QStringLiteral("Next item slot"));
    ItemMinus = new QPushButton(QStringLiteral("&-"), possessions);
    ItemMinus->setObjectName(QStringLiteral("ItemMinus"));
    ItemMinus->setAccessibleName(QStringLiteral("Previous item slot"));
    for (QPushButton* b : {ItemPlus, ItemMinus}) {
        b->setFont(bold);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("+")) + 30);
    }
    NameofItem = new QComboBox(possessions);
    NameofItem->setObjectName(QStringLiteral("NameofItem"));
    ItemAlignment = choiceBox("ItemAlignment", possessions, {"None", "Good", "Neutral", "Evil"});
    ChargesText = numberBox(QStringLiteral("ChargesText"), 4, possessions);
    ItemEquipped = new QLabel(possessions);
    ItemEquipped->setObjectName(QStringLiteral("ItemEquipped"));
    int r = 0;
    pg->addWidget(boxLabel(QStringLiteral("Gold (on your person):"), GoldText), r, 0);
    pg->addWidget(GoldText, r++, 1, Qt::AlignLeft);
    pg->addWidget(boxLabel(QStringLiteral("Gold (in the bank):"), BankGoldText), r, 0);
    pg->addWidget(BankGoldText, r++, 1, Qt::AlignLeft);
    auto* itemsLabel = new QLabel(QStringLiteral("Items:"), possessions);
    itemsLabel->setFont(bold);
    pg->addWidget(itemsLabel, r, 0);
    // The minus button, the slot number and the plus button share one row beside the bold "Items:"
    // heading.
    pg->addLayout(row({ItemMinus, NumberLabel, ItemPlus}), r++, 1);
    pg->addWidget(boxLabel(QStringLiteral("Name:"), NameofItem), r, 0);
    pg->addWidget(NameofItem, r++, 1);
    pg->addWidget(boxLabel(QStringLiteral("Alignment:"), ItemAlignment), r, 0);
    pg->addWidget(ItemAlignment, r++, 1, Qt::AlignLeft);
    pg->addWidget(boxLabel(QStringLiteral("Charges:"), ChargesText), r, 0);
    pg->addWidget(ChargesText, r++, 1, Qt::AlignLeft);
    pg->addWidget(new QLabel(QStringLiteral("Equipped?"), possessions), r, 0);
    pg->addWidget(ItemEquipped, r++, 1);
    pg->setRowStretch(r, 1);
    pg->setColumnStretch(2, 1);

    // QComboBox::activated is emitted only for a user's choice, so a list set while showing a slot
    // never calls these handlers.
    connect(ItemPlus, &QPushButton::clicked, this, &CharacterEditor::ItemPlus_Click);
    connect(ItemMinus, &QPushButton::clicked, this, &CharacterEditor::ItemMinus_Click);
    connect(ItemAlignment, &QComboBox::activated, this, &CharacterEditor::ItemAlignment_Click);
    connect(NameofItem, &QComboBox::activated, this, &CharacterEditor::NameofItem_Click);
    return possessions;
}

void CharacterEditor::bindPossessionsPage() {
    const auto character = characterFields();
    bindNumeric(GoldText, fields::declaredRule(character(&CharacterRecord::Gold), characterBox("Gold")));
    bindNumeric(BankGoldText, fields::declaredRule(character(&CharacterRecord::BankGold), characterBox("BankGold")));

    // The charges go no higher than the chosen item holds; leaving the box tests
    // the item first, Enter last.
    auto slotCharges = character.at([this](CharacterRecord& c) -> auto& {
        // CurrentItemSlot counts from 1 and is clamped into 1..kSlots before becoming a 0-based
        // index, so a stray value such as 0 reads the first slot rather than outside ItemSlots.
        return c.ItemSlots[std::size_t(std::clamp(CurrentItemSlot, 1, kSlots) - 1)].Charges;
    });
    // The quantity is read at each check, so the bound follows whichever item the list shows at
    // that moment.
    auto itemQuantity = [this] { return fields::Decimal(chosenItemQuantity()); };
    // Both check lists hold the charges within 0..kChargesMax and at most the item's quantity;
    // maxLength(4) leaves room for the four digits of kChargesMax.
    bindNumeric(ChargesText, NumericFieldRule(slotCharges)
                                 .onLeave({atMostValueOf(itemQuantity), atMost(kChargesMax), atLeast(0)})
                                 .onEnter({atMost(kChargesMax), atLeast(0), atMostValueOf(itemQuantity)})
                                 .maxLength(4),
                {}, FieldScope::GroupSlot);
}

// A character shown anew shows its first slot.
void CharacterEditor::showPossessionsPage() {
    // CurrentItemSlot is set before ShowItemSlot, which reads it, and the minus button starts
    // disabled because slot 1 is the lowest.
    CurrentItemSlot = 1;
    NumberLabel->setText(QStringLiteral("1"));
    ItemMinus->setEnabled(false);
    ItemPlus->setEnabled(true);
    ShowItemSlot();
}

// Shows the slot chosen by CurrentItemSlot, and does nothing when there is no current slot. An
// ItemIndex among the known entries is chosen; any other leaves a marked entry naming its index
// and number, so the stored value stays visible until the user picks a real item. knownEntries
// leaves out a marked entry left over from the previous slot.
void CharacterEditor::ShowItemSlot() {
    const ItemSlot* s = currentSlot();
    if (!s) return;
    if (s->ItemIndex >= 0 && s->ItemIndex < knownEntries(NameofItem))
        choose(NameofItem, s->ItemIndex);
    else
        chooseUnknown(NameofItem, QStringLiteral("<unknown item: entry %1, number %2>").arg(s->ItemIndex).arg(s->ItemNumber));
    chooseCode(ItemAlignment, s->Alignment);
    // The charges binding reads the slot through CurrentItemSlot (see slotCharges), so the box
    // shows this slot's charges only once the slot number is set.
    NumericField::of(ChargesText)->show();
    ItemEquipped->setText(s->Equipped != 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
    // An equipped item keeps its kind and alignment; its charges can change.
    const bool on = ChargesText->isEnabled();
    // The lists follow the charges box's enabled state, so they are read-only whenever it is, and
    // an equipped slot also locks them.
    NameofItem->setEnabled(on && s->Equipped == 0);
    ItemAlignment->setEnabled(on && s->Equipped == 0);
}

// Stops at kSlots; otherwise steps up, shows the new slot and keeps the two buttons matched to the
// ends, disabling plus on reaching kSlots.
void CharacterEditor::ItemPlus_Click() {
    if (CurrentItemSlot >= kSlots) return;
    ++CurrentItemSlot;
    NumberLabel->setText(QString::number(CurrentItemSlot));
    ShowItemSlot();
    ItemMinus->setEnabled(true);
    if (CurrentItemSlot == kSlots) ItemPlus->setEnabled(false);
}

void CharacterEditor::ItemMinus_Click() {
    if (CurrentItemSlot <= 1) return;
    --CurrentItemSlot;
    NumberLabel->setText(QString::number(CurrentItemSlot));
    ShowItemSlot();
    ItemPlus->setEnabled(true);
    if (CurrentItemSlot == 1) ItemMinus->setEnabled(false);
}

// Gives the bound for the charges. No entry, the marked entry or an entry beyond the item table
// all give kChargesMax, so the general cap is the only limit. Otherwise entry e reads item record
// e + 1, so entry 3 reads record 4.
int CharacterEditor::chosenItemQuantity() const {
    const int e = NameofItem->currentIndex();
    ItemTable& it = items();
    if (e < 0 || isUnknownEntry(NameofItem, e) || std::size_t(e) >= it.records.size()) return kChargesMax;
    return it.at(std::size_t(e) + 1).SpellQuantity;
}

// Rejects a missing character or slot and any entry that is negative, marked or beyond the item
// table; otherwise stores the item inside edit() under a caption naming the slot, then shows the
// slot again, since the alignment and charges may have changed.
void CharacterEditor::pickItem(int entry, bool scrolled) {
    CharacterRecord* c = currentCharacter();
    ItemSlot* s = currentSlot();
    ItemTable& it = items();
    if (!c || !s || entry < 0 || isUnknownEntry(NameofItem, entry) || std::size_t(entry) >= it.records.size()) return;
    edit(QStringLiteral("Possession %1").arg(CurrentItemSlot), NameofItem, [&] { storeItem(*c, *s, entry, scrolled); });
    ShowItemSlot();
}

// Entry 0 empties the slot: index 0, number -1, no charges, alignment unchanged. Any other entry
// takes the item number of record entry + 1, clips the charges to that item's SpellQuantity, or
// sets them to it when scrolled, and sets the slot's alignment code to the character's Alignment
// plus 1. For example, with a quantity of 5, charges of 12 become 5; charges of 3 stay 3 on a
// click but become 5 on a scroll.
void CharacterEditor::storeItem(const CharacterRecord& c, ItemSlot& s, int entry, bool scrolled) {
    ItemTable& it = items();
    if (entry == 0) {
        s.ItemIndex = 0;
        s.ItemNumber = -1;
        s.Charges = 0;
    } else {
        const ItemRecord& item = it.at(std::size_t(entry) + 1);
        s.ItemIndex = static_cast<std::int16_t>(entry);
        s.ItemNumber = item.ItemNumber;
        if (scrolled || s.Charges > item.SpellQuantity) s.Charges = item.SpellQuantity;
        s.Alignment = static_cast<std::int16_t>(c.Alignment + 1);
    }
}

// A click keeps the slot's charges unless they exceed the new item's quantity.
void CharacterEditor::NameofItem_Click(int entry) { pickItem(entry, false); }

// Does nothing when the list has no text or no current entry; otherwise it fills the charges to
// the new item's full quantity.
void CharacterEditor::NameofItem_Scroll() {
    if (NameofItem->currentText().isEmpty() || NameofItem->currentIndex() < 0) return;
    pickItem(NameofItem->currentIndex(), true);
}

// The entry's index is stored directly as the alignment code, inside edit() so it is recorded
// under a caption naming the slot; index -1 (no entry) changes nothing.
void CharacterEditor::ItemAlignment_Click(int entry) {
    if (ItemSlot* s = currentSlot(); s && entry >= 0)
        edit(QStringLiteral("Possession %1 Alignment").arg(CurrentItemSlot), ItemAlignment,
             [&] { s->Alignment = static_cast<std::int16_t>(entry); });
}

}  // namespace tavrel::editors
