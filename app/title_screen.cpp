/*
 * Builds the title screen, the MDI child from which the editors and the tool windows open, and
 * keeps its buttons in step with Variables. Form_Activate enables the editor buttons only when a
 * game version is chosen and copies that version's directory and start positions into Variables.
 * It runs again in childClosed whenever a child window closes. Children open through openChild,
 * which disables the title screen until the child's closed signal, so no second child can be
 * opened from it meanwhile. Editor buttons are matched to editorLaunches() by object name, and
 * openEditor checks the data files and makes any backup before the launch builds the window.
 */
#include "app/title_screen.h"

#include "app/about_box.h"
#include "app/backups.h"
#include "app/credits_form.h"
#include "app/help.h"
#include "app/main_form.h"
#include "app/messages.h"
#include "app/options_form.h"
#include "app/pictures.h"
#include "app/variables.h"
#include "app/version.h"
#include "formats/files.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrel::app {
namespace {

// name becomes the button's object name and its key in buttons_; a null toolTip means the button
// gets none.
struct ButtonText {
    const char* name;
    const char* caption;
    const char* toolTip;
};

// The editor buttons, in the order of editorLaunches(), and the others.
const ButtonText kEditorButtons[] = {
    {"CharacterEditorButton", "&Character Editor", "Edit a character."},
    {"MonsterEditorButton", "&Monster Editor", "Edit a monster."},
    {"ItemEditorButton", "&Item Editor", "Edit items."},
    {"RaceButton", "R&ace Editor", "Edit race stats."},
    {"GuildButton", "&Guild Editor", "Edit guild stats."},
    {"SpellButton", "S&pell Editor", "Edit spells."},
    {"StoreButton", "&Store Editor", "Edit which items are in the store."},
    {"ConfinementButton", "Con&finement Editor", "Edit which monsters are in confinement."},
    {"CustomiserButton", "C&ustomise", "Change Item/Monster/Spell names and descriptions."},
    {"ConverterButton", "  Tra&nsfer Characters", "Transfer characters between files."},
};
// Laid out three per row, so Options, Help and Map form the first row.
const ButtonText kOtherButtons[] = {
    {"OptionsButton", "&Options", "Set your directory."},
    {"HelpButton", "&Help File!", "Need help?  Then click here!"},
    {"MapButton", "&View Map Editor Screen-shot", nullptr},
    {"AboutButton", "A&bout", "What's all this then?"},
    {"CreditsButton", "C&redits", "Who's responsible for this, then?"},
    {"ExitButton", "E&xit", "Let me go . . ."},
};

constexpr int kMapHelpTopic = 13;

// A label's colour while enabled; disabled it greys like the rest.
void setTextColour(QLabel* label, const QColor& colour) {
    // Only the Active and Inactive groups change; the Disabled group keeps the style's grey.
    QPalette pal = label->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, colour);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    label->setPalette(pal);
}

QLabel* pictureLabel(int which, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Picture%1").arg(which + 1));
    l->setPixmap(cornerPicture(which, 40));
    return l;
}

}  // namespace

// Delete-on-close is turned off and closeEvent ignores closing, so the title screen stays for the
// frame's whole life.
TitleScreen::TitleScreen(MainForm* frame) : ChildWindow(nullptr), frame_(frame) {
    setObjectName(QStringLiteral("TitleScreen"));
    setWindowTitle(QString::fromStdString(versionText()));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* content = new QWidget;
    auto* outer = new QGridLayout(content);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setHorizontalSpacing(12);

    // The grid has three columns: corner pictures at rows 0 and 4, the heading in column 1 across
    // rows 0 and 1, the warning across row 2, the editors in row 3 and the lower buttons in row 4.
    outer->addWidget(pictureLabel(0, content), 0, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(pictureLabel(1, content), 0, 2, Qt::AlignRight | Qt::AlignTop);
    outer->addWidget(pictureLabel(2, content), 4, 0, Qt::AlignLeft | Qt::AlignBottom);
    outer->addWidget(pictureLabel(3, content), 4, 2, Qt::AlignRight | Qt::AlignBottom);

    // The title: "Tavrel I + II:" above a large "T" and "he Game Customiser".
    auto* heading = new QVBoxLayout;
    heading->setSpacing(0);
    auto* gameLabel = new QLabel(QStringLiteral("Tavrel I + II:"), content);
    gameLabel->setObjectName(QStringLiteral("GameLabel"));
    QFont gameFont = gameLabel->font();
    gameFont.setPointSize(16);
    gameFont.setBold(true);
    gameFont.setItalic(true);
    gameLabel->setFont(gameFont);
    heading->addWidget(gameLabel, 0, Qt::AlignLeft);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    auto* bigT = new QLabel(QStringLiteral("T"), content);
    bigT->setObjectName(QStringLiteral("TLabel"));
    QFont bigFont(QStringLiteral("Serif"));
    bigFont.setPointSize(48);
    bigFont.setBold(true);
    bigT->setFont(bigFont);
    setTextColour(bigT, QColor(139, 16, 16));
    auto* rest = new QLabel(QStringLiteral("he Game Customiser"), content);
    rest->setObjectName(QStringLiteral("TitleLabel"));
    QFont restFont(QStringLiteral("Serif"));
    restFont.setPointSize(24);
    restFont.setBold(true);
    rest->setFont(restFont);
    // Both texts sit on one baseline.
    const int drop = QFontMetrics(bigFont).descent() - QFontMetrics(restFont).descent();
    rest->setContentsMargins(0, 0, 0, qMax(0, drop));
    titleRow->addWidget(bigT, 0, Qt::AlignBottom);
    titleRow->addWidget(rest, 0, Qt::AlignBottom);
    titleRow->addStretch();
    heading->addLayout(titleRow);

    versionLabel_ = new QLabel(content);
    versionLabel_->setObjectName(QStringLiteral("VersionLabel"));
    versionLabel_->setAlignment(Qt::AlignRight);
    heading->addWidget(versionLabel_);
    outer->addLayout(heading, 0, 1, 2, 1);

    warningLabel_ = new QLabel(QStringLiteral("You must set up your directory in Options!"), content);
    warningLabel_->setObjectName(QStringLiteral("WarningLabel"));
    QFont warnFont = warningLabel_->font();
    warnFont.setBold(true);
    warningLabel_->setFont(warnFont);
    setTextColour(warningLabel_, Qt::red);
    warningLabel_->setAlignment(Qt::AlignCenter);
    // The label keeps its room when hidden, so the window does not change size.
    QSizePolicy keep = warningLabel_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    warningLabel_->setSizePolicy(keep);
    outer->addWidget(warningLabel_, 2, 0, 1, 3);

    auto makeButton = [&](const ButtonText& t) {
        auto* b = new QPushButton(QString::fromLatin1(t.caption), content);
        b->setObjectName(QString::fromLatin1(t.name));
        if (t.toolTip) b->setToolTip(QString::fromLatin1(t.toolTip));
        // button() and editorButtons() find buttons through this map by object name.
        buttons_.insert(b->objectName(), b);
        return b;
    };

    auto* editors = new QGridLayout;
    editors->setHorizontalSpacing(10);
    const auto& launches = editorLaunches();
    // Ten editor buttons in two columns: index i goes to row i/2, column i%2, so Customise (8)
    // lands at row 4, column 0.
    for (int i = 0; i < 10; ++i) {
        QPushButton* b = makeButton(kEditorButtons[i]);
        // The buttons start disabled; Form_Activate decides whether they are enabled.
        b->setEnabled(false);
        b->setMinimumWidth(180);
        editors->addWidget(b, i / 2, i % 2);
        const QString name = b->objectName();
        // Each click scans every launch, and each one whose button name matches opens its editor.
        connect(b, &QPushButton::clicked, this, [this, name, &launches] {
            for (const EditorLaunch& l : launches)
                if (l.button == name) EditorButton_Click(l);
        });
    }
    outer->addLayout(editors, 3, 1);

    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* others = new QGridLayout;
    QList<QPushButton*> lowerButtons;
    for (int i = 0; i < 6; ++i) {
        lowerButtons.append(makeButton(kOtherButtons[i]));
        others->addWidget(lowerButtons.last(), i / 3, i % 3);
    }
    // The six lower buttons share one width, that of the widest caption.
    int lowerWidth = 0;
    // Each lower button's minimum width is set to the largest size hint among the six.
    for (QPushButton* b : lowerButtons) lowerWidth = qMax(lowerWidth, b->sizeHint().width());
    for (QPushButton* b : lowerButtons) b->setMinimumWidth(lowerWidth);
    auto* lower = new QVBoxLayout;
    lower->addWidget(line);
    lower->addLayout(others);
    outer->addLayout(lower, 4, 1);

    // The map button carries its help topic as a property for requestContextHelp.
    buttons_.value(QStringLiteral("MapButton"))->setProperty(kHelpTopicProperty, kMapHelpTopic);
    connect(button(QStringLiteral("OptionsButton")), &QPushButton::clicked, this, &TitleScreen::OptionsButton_Click);
    connect(button(QStringLiteral("HelpButton")), &QPushButton::clicked, this, &TitleScreen::HelpButton_Click);
    connect(button(QStringLiteral("MapButton")), &QPushButton::clicked, this, &TitleScreen::MapButton_Click);
    connect(button(QStringLiteral("AboutButton")), &QPushButton::clicked, this, &TitleScreen::AboutButton_Click);
    connect(button(QStringLiteral("CreditsButton")), &QPushButton::clicked, this, &TitleScreen::CreditsButton_Click);
    connect(button(QStringLiteral("ExitButton")), &QPushButton::clicked, this, &TitleScreen::ExitButton_Click);

    setContent(content);
}

QList<QPushButton*> TitleScreen::editorButtons() const {
    QList<QPushButton*> list;
    for (const EditorLaunch& l : editorLaunches()) list.append(button(l.button));
    return list;
}

void TitleScreen::Form_Activate() {
    emptyTables();
    versionLabel_->setText(QString::fromStdString(versionLabelText()));
    const QList<QPushButton*> editors = editorButtons();
    // Everything is enabled first, and the switch below disables again only for version 0;
    // versions outside 0..2 leave the buttons enabled.
    for (QPushButton* b : editors) b->setEnabled(true);
    warningLabel_->setVisible(false);

    Variables& v = variables();
    // A version whose directory slot is unset leaves DataDirectory and the start positions as they
    // were.
    auto choose = [&v](const QString& dir, const StartPositions& positions) {
        if (dir == kNoDirectory) return;
        v.MonsterStartPosition = positions.monster;
        v.ItemStartPosition = positions.item;
        v.SpellStartPosition = positions.spell;
        v.DataDirectory = dir;
    };
    switch (v.GameVersion) {
    case 0:
        for (QPushButton* b : editors) b->setEnabled(false);
        warningLabel_->setVisible(true);
        break;
    case 1:
        choose(v.GameIDirectory, kGameIStartPositions);
        break;
    case 2:
        choose(v.GameIIDirectory, kGameIIStartPositions);
        break;
    default:
        break;
    }
}

// The first missing file stops the check with the launch's single message, so the user sees at
// most one message per attempt.
bool TitleScreen::filesPresent(const std::vector<int>& files, const QString& message) {
    const std::filesystem::path dir = dataDirectoryPath();
    for (int n : files) {
        if (!dataFileExists(dir, dataFileName(n))) {
            showMessage(this, message);
            return false;
        }
    }
    return true;
}

void TitleScreen::EditorButton_Click(const EditorLaunch& launch) { openEditor(launch); }

ChildWindow* TitleScreen::openEditor(const EditorLaunch& launch) {
    if (!filesPresent(launch.files, launch.missingMessage)) return nullptr;
    // Tavrel II also needs the launch's extra files.
    if (variables().GameVersion == 2 && !filesPresent(launch.gameIIFiles, launch.missingMessage)) return nullptr;
    if (!launch.open) return nullptr;  // the editor's window is not built yet

    // This runs only after every check has passed, so a refused launch changes nothing.
    setDataDirectoryForEditor();
    // A backupFile of 0 means no backup; a failed backup cancels the open.
    if (launch.backupFile != 0 && !backUpDataFile(this, launch.backupFile)) return nullptr;
    ChildWindow* window = launch.open();
    // Only a built window is connected and disables the title screen.
    if (window) openChild(window);
    return window;
}

void TitleScreen::OptionsButton_Click() { openChild(new OptionsForm, OptionsForm::kRaise); }

void TitleScreen::AboutButton_Click() { openChild(new AboutBox); }

void TitleScreen::CreditsButton_Click() {
    // Credits bypasses openChild: it is parented to the frame and disables the whole frame, so
    // childClosed does not run for it.
    auto* credits = new CreditsForm(frame_);
    credits->show();
    frame_->setEnabled(false);
}

// Help and Map both go through requestContextHelp with their own button; the map button carries
// the topic property set in the constructor.
void TitleScreen::HelpButton_Click() { requestContextHelp(button(QStringLiteral("HelpButton"))); }

void TitleScreen::MapButton_Click() { requestContextHelp(button(QStringLiteral("MapButton"))); }

void TitleScreen::ExitButton_Click() { frame_->Exit(); }

void TitleScreen::openChild(ChildWindow* window, int raise) {
    // Connecting to closed makes childClosed re-enable the screen and run Form_Activate, so
    // changes made in Options take effect at once.
    connect(window, &ChildWindow::closed, this, &TitleScreen::childClosed);
    showChildWindow(mdiArea(), window, raise);
    setEnabled(false);
}

void TitleScreen::childClosed() {
    setEnabled(true);
    Form_Activate();
    if (mdiArea()) mdiArea()->setActiveSubWindow(this);
}

// The title screen cannot be closed on its own; the frame's Exit ends the program.
void TitleScreen::closeEvent(QCloseEvent* event) { event->ignore(); }

bool TitleScreen::eventFilter(QObject* watched, QEvent* event) {
    // The screen is re-centred whenever the MDI area's viewport is resized.
    if (event->type() == QEvent::Resize && mdiArea() && watched == mdiArea()->viewport()) centre();
    return ChildWindow::eventFilter(watched, event);
}

}  // namespace tavrel::app
