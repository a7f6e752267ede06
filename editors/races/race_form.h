// The race editor: maximum age, allowed alignments, bonus points, experience
// factor, statistic ranges and resistances of the races in tdata1.tvl, one race
// at a time. Names are shown only; the guild half of the file is never written.
#pragma once

#include "editors/bytes_view.h"
#include "editors/editor_window.h"
#include "editors/record_stepper.h"
#include "formats/guilds_races.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <array>

namespace tavrel::editors {

class RaceForm : public EditorWindow {
    Q_OBJECT
public:
    RaceForm();

    // The alignment entries in list order; entry i stands for the value i + 1.
    static const std::array<const char*, 7> AlignmentNames;

    // RaceTable index of the race shown; 0 only when the file holds none.
    int CurrentRace() const { return Stepper->current(); }

    RecordStepper* Stepper = nullptr;
    QPushButton* MinusButton = nullptr;
    QPushButton* PlusButton = nullptr;
    BytesButton* BytesWindowButton = nullptr;  // "&Bytes": the record's bytes in a window of their own
    QLabel* RaceText = nullptr;
    QLineEdit* AgeText = nullptr;
    QComboBox* AlignmentText = nullptr;
    QLineEdit* BonusText = nullptr;
    QLineEdit* ExpText = nullptr;
    std::array<QLineEdit*, 6> LowStatText{};   // LowStatText(1) is [0]
    std::array<QLineEdit*, 6> HighStatText{};
    std::array<QLineEdit*, 11> ResText{};

    void ShowRace();

protected:
    bool readFiles(bool opening) override;
    tavrel::Status writeFiles(ProgressScope& progress) override;
    void clearFields() override;
    QString savedMessage() const override;

private:
    tavrel::RaceRecord* currentRace();
    void buildWindow();
    void bindBoxes();
};

}  // namespace tavrel::editors
