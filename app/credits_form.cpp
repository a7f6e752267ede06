/*
 * Builds the credits window as a top-level window, outside the main frame's area. It holds a red
 * heading, one row per kCredits pair (the contribution in bold on the left, the thanks wrapped at
 * 300 pixels on the right) and a Back button. The frame is held through a QPointer: closing the
 * window enables the frame again, and if the frame is destroyed first, the window deletes itself.
 * The window's size is fixed to its layout and it is centred on its screen.
 */
#include "app/credits_form.h"

#include "app/help.h"
#include "app/pictures.h"
#include "app/version.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace tavrel::app {
namespace {

// What was contributed, and who is thanked for it.
const char* const kCredits[][2] = {
    {"Working out the data files", "The players who took the game's files apart and shared their notes"},
    {"Testing", "Everyone who tried early releases and reported faults"},
    {"Ideas and requests", "The players who asked for the editor's features"},
    {"Help file", "The writers of the help pages"},
    {"The game itself", "The makers of Tavrel I and Tavrel II"},
};

}  // namespace

// No parent, so the window is top-level and is not closed or deleted along with the frame; the
// destroyed connection below handles that instead.
CreditsForm::CreditsForm(QWidget* frame) : QWidget(nullptr), frame_(frame) {
    setObjectName(QStringLiteral("CreditsForm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing, including through Back, deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(versionText()));
    setWindowIcon(QIcon(programIcon(64)));
    // The window ends with the program.
    if (frame) connect(frame, &QObject::destroyed, this, [this] { delete this; });
    // F1 opens the manual's contents.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [this] { requestContextHelp(this); });

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(24);
    auto* heading = new QLabel(QStringLiteral("Credits . . ."), this);
    heading->setObjectName(QStringLiteral("CreditsLabel"));
    QFont big = heading->font();
    big.setPointSize(24);
    big.setBold(true);
    heading->setFont(big);
    heading->setStyleSheet(QStringLiteral("color: red;"));
    // The heading spans both columns of row 0, so the credit rows start at row 1.
    layout->addWidget(heading, 0, 0, 1, 2, Qt::AlignHCenter);

    // With the five entries of kCredits, rows 1 to 5 hold credits and the button goes to row 6.
    int row = 1;
    for (const auto& [what, who] : kCredits) {
        auto* left = new QLabel(QString::fromLatin1(what), this);
        QFont bold = left->font();
        bold.setBold(true);
        left->setFont(bold);
        auto* right = new QLabel(QString::fromLatin1(who), this);
        right->setWordWrap(true);
        right->setFixedWidth(300);
        layout->addWidget(left, row, 0, Qt::AlignTop);
        layout->addWidget(right, row, 1, Qt::AlignTop);
        ++row;
    }

    BackButton = new QPushButton(QStringLiteral("&Back"), this);
    BackButton->setObjectName(QStringLiteral("BackButton"));
    BackButton->setMinimumWidth(100);
    layout->addWidget(BackButton, row, 0, 1, 2, Qt::AlignHCenter);
    connect(BackButton, &QPushButton::clicked, this, &CreditsForm::BackButton_Click);

    // The fixed-size constraint plus adjustSize settle the final size before the window is
    // centred, so the centring uses the real size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    // Moving by the screen centre minus the window's own centre puts the window's middle on the
    // middle of the available area.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void CreditsForm::BackButton_Click() { close(); }

void CreditsForm::closeEvent(QCloseEvent* event) {
    // The frame is enabled again however the window is closed; the QPointer is null once the frame
    // is gone, so nothing is touched then.
    if (frame_) frame_->setEnabled(true);
    event->accept();
}

}  // namespace tavrel::app
