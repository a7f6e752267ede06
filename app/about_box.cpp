/*
 * Builds the about window as a child window. A three-column grid puts the program icon in both top
 * corners with the version text, larger and bold, between them. Four centred notices follow across
 * the full width, the last one in bold, and then an Okay button that closes the window. The same
 * version text is also the window title. The grid is handed to the frame with setContent only once
 * every row exists.
 */
#include "app/about_box.h"

#include "app/pictures.h"
#include "app/version.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tavrel::app {
namespace {

// Word wrap with a 460-pixel minimum width makes a long notice break into lines at least that wide
// instead of shrinking to one narrow column.
QLabel* textLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(460);
    return l;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : ChildWindow(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    const QString version = QString::fromStdString(versionText());
    setWindowTitle(version);

    auto* content = new QWidget;
    auto* layout = new QGridLayout(content);
    layout->setVerticalSpacing(10);

    // corner 0 goes to column 0, aligned top-left, as "Icon1"; corner 1 goes to column 2, aligned
    // top-right, as "Icon2", leaving column 1 for the version label.
    for (int corner = 0; corner < 2; ++corner) {
        auto* icon = new QLabel(content);
        icon->setObjectName(QStringLiteral("Icon%1").arg(corner + 1));
        icon->setPixmap(programIcon(40));
        layout->addWidget(icon, 0, corner * 2, corner ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    }
    QLabel* versionLabel = textLabel(QStringLiteral("VersionLabel"), version, content);
    // The version label undoes textLabel's wrap and 460-pixel minimum so that it stays one line
    // and fits the middle column between the icons.
    versionLabel->setWordWrap(false);
    versionLabel->setMinimumWidth(0);
    QFont bold = versionLabel->font();
    // Four points above the label's default size, so a 9-point default becomes 13 points.
    bold.setPointSize(bold.pointSize() + 4);
    bold.setBold(true);
    versionLabel->setFont(bold);
    layout->addWidget(versionLabel, 0, 1);

    // Rows 1 to 4 each span all three columns, so the notices sit under both icons and the
    // version.
    layout->addWidget(textLabel(QStringLiteral("GameNotice"),
                                QStringLiteral("Tavrel I and Tavrel II belong to their makers. This editor is "
                                               "not made, checked or supported by them."),
                                content),
                      1, 0, 1, 3);
    layout->addWidget(textLabel(QStringLiteral("EditorNotice"),
                                QStringLiteral("This editor is free to use and is written by its players' "
                                               "community. Use it at your own risk and keep your backups."),
                                content),
                      2, 0, 1, 3);
    layout->addWidget(textLabel(QStringLiteral("ReleaseNotice"),
                                QStringLiteral("New releases of the editor are announced where you found this "
                                               "one."),
                                content),
                      3, 0, 1, 3);
    QLabel* support = textLabel(
        QStringLiteral("SupportLabel"),
        QStringLiteral("Support for this editor covers Tavrel I, v1.1 and Tavrel II up to version 0.875 - it should "
                       "also cover the next release 0.876 as I doubt there will be too much changed."),
        content);
    QFont supportFont = support->font();
    supportFont.setBold(true);
    support->setFont(supportFont);
    layout->addWidget(support, 4, 0, 1, 3);

    Back = new QPushButton(QStringLiteral("&Okay"), content);
    Back->setObjectName(QStringLiteral("Back"));
    Back->setMinimumWidth(100);
    layout->addWidget(Back, 5, 0, 1, 3, Qt::AlignHCenter);
    // Closing deletes the window, because ChildWindow sets WA_DeleteOnClose.
    connect(Back, &QPushButton::clicked, this, &AboutBox::Back_Click);

    // setContent fixes the size to the layout's current contents, so it must come after every
    // widget has been added.
    setContent(content);
}

void AboutBox::Back_Click() { close(); }

}  // namespace tavrel::app
