// The differences of the record shown from the reference set's record: each
// differing field (named as the Table's heading names its box, or by the
// layout's name where no box shows it) with this value and the original, and
// the number of differing bytes no field covers. "Take Original" takes the
// selected fields back as one step, "Take Original Record" every field of the
// record. A list-and-pages window shows it as the page "Differences"; the others
// open it as the window "Differences" from a button.
#pragma once

#include <QDialog>
#include <QString>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace tavrel::editors {

class CompareView;

class DifferencesView : public QWidget {
    Q_OBJECT
public:
    // Makes the view for `compare`: a page of `tabs` before "Used by", "Bytes"
    // and "Table", or, without tabs, a "Differences" button after `buttonAfter`
    // (in its row) that opens it in a window.
    static DifferencesView* attach(CompareView* compare, QTabWidget* tabs, QWidget* buttonAfter);

    QTreeWidget* DifferencesList = nullptr;
    QLabel* UncoveredLabel = nullptr;
    QLabel* StateLabel = nullptr;
    QPushButton* TakeOriginalButton = nullptr;
    QPushButton* TakeOriginalRecordButton = nullptr;

    // Shows the differences of the record shown again.
    void refresh();

private:
    friend class DifferencesWindow;
    DifferencesView(CompareView* compare, QWidget* parent);
    void takeSelected();
    void takeRecord();
    void updateButtons();

    CompareView* compare_;
};

// The window the Differences button opens.
class DifferencesWindow : public QDialog {
    Q_OBJECT
public:
    DifferencesWindow(CompareView* compare, QWidget* parent);
    DifferencesView* view() const { return view_; }

private:
    DifferencesView* view_;
};

// A caption's access key that no other control of `window` uses: the first free
// letter of `caption` gets the "&".
QString withFreeAccessKey(const QWidget* window, const QString& caption);

}  // namespace tavrel::editors
