// The guild editor: hit rating, maximum level, required statistics and ability
// rates of the guilds in tdata1.tvl, one guild at a time. Names are shown only;
// the race half of the file is never written.
#pragma once

#include "editors/bytes_view.h"
#include "editors/editor_window.h"
#include "editors/record_stepper.h"
#include "formats/guilds_races.h"

#include <QLabel>
#include <QLineEdit>

#include <array>

namespace tavrel::editors {

class GuildEditor : public EditorWindow {
    Q_OBJECT
public:
    GuildEditor();

    // GuildTable index of the guild shown; 0 only when the file holds none.
    int CurrentGuild() const { return Stepper->current(); }

    RecordStepper* Stepper = nullptr;
    QPushButton* MinusButton = nullptr;
    QPushButton* PlusButton = nullptr;
    BytesButton* BytesWindowButton = nullptr;  // "&Bytes": the record's bytes in a window of their own
    QLabel* NameText = nullptr;
    QLineEdit* HitRatingText = nullptr;
    QLineEdit* MaxHitLevelText = nullptr;
    std::array<QLineEdit*, 6> StatText{};     // StatText(1) is [0]
    std::array<QLineEdit*, 6> AbilityText{};  // AbilityText(1) is [0]

    void ShowGuild();

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    void clearFields() override;
    QString savedMessage() const override;

private:
    tavrel::GuildRecord* currentGuild();
    void buildWindow();
    void bindBoxes();
};

}  // namespace tavrel::editors
