// The manual and the help window: F1 in every window opens that window's page,
// "&Help File!" the contents and the screen-shot button its own page; every link
// and picture of the manual resolves, and every window the title screen opens
// has pictures of all its pages on its page (and no picture shows a window that
// is gone). The windows are walked through app::editorLaunches(), so a window
// added later is checked by itself.
#include "app/help.h"
#include "app/launcher.h"
#include "app/options_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "tests/editors/editor_test_support.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include <cstdlib>
#include <map>

namespace tavrel::editors::test {
namespace {

using app::ChildWindow;
using app::HelpWindow;

const QString kRoot = QStringLiteral(":/manual/");

QString readPage(const QString& page) {
    QFile f(kRoot + page);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QStringList manualFiles(const QString& suffix) {
    QStringList files;
    QDirIterator it(kRoot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(suffix)) files << path.mid(kRoot.size());
    }
    files.sort();
    return files;
}

// The targets of every link (href) and picture (src) of a page, as written.
QStringList references(const QString& html, const char* attribute) {
    QStringList refs;
    const QRegularExpression re(QStringLiteral("%1\\s*=\\s*\"([^\"]*)\"").arg(QLatin1String(attribute)),
                                QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(html); it.hasNext();) refs << it.next().captured(1);
    return refs;
}

// The manual's page stem of a window: "monster-editor" for MonsterEditor.
QString stemOf(const QString& objectName) {
    QString page = ChildWindow::helpPageFor(objectName);
    page.chop(5);
    return page;
}

// The manual's page that shows a window: its own page, the contents for the title screen.
QString pageShowing(const QString& stem) {
    return stem == QLatin1String("title-screen") ? QStringLiteral("index.html") : stem + QStringLiteral(".html");
}

TEST(Manual, EveryLinkAndPictureResolvesAndEveryPageIsReachable) {
    const QStringList pages = manualFiles(QStringLiteral(".html"));
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html"))) << pages.join(' ').toStdString();
    QStringList problems;
    std::map<QString, QStringList> linksOf;
    QSet<QString> usedPictures;
    for (const QString& page : pages) {
        const QString html = readPage(page);
        if (!html.contains(QStringLiteral("<title>"))) problems << page + QStringLiteral(": no title");
        for (const QString& ref : references(html, "href") + references(html, "src")) {
            if (ref.startsWith(QLatin1String("http://")) || ref.startsWith(QLatin1String("https://")) ||
                ref.startsWith(QLatin1String("mailto:")))
                continue;
            const QString file = ref.section(QLatin1Char('#'), 0, 0);
            const QString anchor = ref.section(QLatin1Char('#'), 1);
            const QString target = file.isEmpty() ? page : file;
            if (!QFile::exists(kRoot + target)) {
                problems << page + QStringLiteral(": ") + ref + QStringLiteral(" does not exist");
                continue;
            }
            if (!anchor.isEmpty() && !readPage(target).contains(QStringLiteral("name=\"%1\"").arg(anchor)) &&
                !readPage(target).contains(QStringLiteral("id=\"%1\"").arg(anchor)))
                problems << page + QStringLiteral(": ") + ref + QStringLiteral(" has no such anchor");
            if (target.endsWith(QLatin1String(".html"))) linksOf[page] << target;
            if (target.endsWith(QLatin1String(".png"))) usedPictures << target;
        }
    }
    // Every page can be reached from the contents, and every picture is shown somewhere.
    QSet<QString> reached{QStringLiteral("index.html")};
    QStringList queue{QStringLiteral("index.html")};
    while (!queue.isEmpty())
        for (const QString& next : linksOf[queue.takeFirst()])
            if (!reached.contains(next)) reached << next, queue << next;
    for (const QString& page : pages)
        if (!reached.contains(page)) problems << page + QStringLiteral(" cannot be reached from the contents");
    for (const QString& picture : manualFiles(QStringLiteral(".png")))
        if (!usedPictures.contains(picture)) problems << picture + QStringLiteral(" is shown on no page");
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST(Manual, TheCheckFindsABrokenLinkAndAMissingAnchor) {
    const QString html = QStringLiteral("<a href=\"nowhere.html\">x</a><img src=\"pictures/none.png\">"
                                        "<a href=\"troubleshooting.html#nosuch\">y</a>");
    EXPECT_EQ(references(html, "href"), (QStringList{"nowhere.html", "troubleshooting.html#nosuch"}));
    EXPECT_EQ(references(html, "src"), QStringList{"pictures/none.png"});
    EXPECT_FALSE(QFile::exists(kRoot + QStringLiteral("nowhere.html")));
    EXPECT_FALSE(readPage(QStringLiteral("troubleshooting.html")).contains(QStringLiteral("name=\"nosuch\"")));
}

TEST(Manual, PageNamesComeFromTheWindowsClassNames) {
    EXPECT_EQ(ChildWindow::helpPageFor(QStringLiteral("MonsterEditor")), QStringLiteral("monster-editor.html"));
    EXPECT_EQ(ChildWindow::helpPageFor(QStringLiteral("Converter")), QStringLiteral("converter.html"));
    EXPECT_EQ(ChildWindow::helpPageFor(QString()), QString());
    EXPECT_EQ(app::manualPageForTopic(13), QStringLiteral("screen-shot.html"));
    EXPECT_EQ(app::manualPageForTopic(99), QStringLiteral("index.html"));
    EXPECT_TRUE(app::manualHasPage(QStringLiteral("troubleshooting.html#restore")));
    EXPECT_FALSE(app::manualHasPage(QStringLiteral("about-box.html")));
}

// The page title each window's F1 must open, by title-screen button.
const std::map<QString, QString> kEditorPageTitles = {
    {"CharacterEditorButton", "Character Editor"}, {"MonsterEditorButton", "Monster Editor"},
    {"ItemEditorButton", "Item Editor"},           {"RaceButton", "Race Editor"},
    {"GuildButton", "Guild Editor"},               {"SpellButton", "Spell Editor"},
    {"StoreButton", "Store Editor"},               {"ConfinementButton", "Confinement Editor"},
    {"CustomiserButton", "Customiser"},            {"ConverterButton", "Transfer Characters"},
};

class HelpTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const std::string make = std::string("'") + TAVREL_SAMPLE_EXE + "' '" + game_.path().string() +
                                 "' --game 2 >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        start(2);
    }
    void TearDown() override {
        if (HelpWindow* w = HelpWindow::instance()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditorTest::TearDown();
    }

    // Presses F1 in `window` with the focus on `control` (or the window), as
    // the user would; returns the help window it opened.
    HelpWindow* pressF1(QWidget* window, QWidget* control = nullptr) {
        frame_->activateWindow();
        QApplication::setActiveWindow(frame_.get());
        QWidget* target = control ? control : window;
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target, Qt::Key_F1);
        QApplication::processEvents();
        return HelpWindow::instance();
    }

    QMdiSubWindow* activeEditor() const {
        QMdiSubWindow* w = frame_->mdiArea()->activeSubWindow();
        return w && w != frame_->titleScreen() ? w : nullptr;
    }
};

// The help window stands apart: its own top-level window, not modal, and the
// program's windows keep their state while it is open and after it closes.
void expectFreeStanding(HelpWindow* help) {
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->objectName(), QStringLiteral("HelpWindow"));
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->parentWidget(), nullptr);
    EXPECT_FALSE(help->isModal());
}

TEST_F(HelpTest, F1InEveryWindowOpensItsPage) {
    // The title screen: the contents.
    HelpWindow* help = pressF1(frame_->titleScreen(), frame_->titleScreen()->button(QStringLiteral("OptionsButton")));
    expectFreeStanding(help);
    EXPECT_EQ(help->pageTitle().toStdString(), "Contents");
    EXPECT_TRUE(frame_->titleScreen()->isEnabled());

    press(QStringLiteral("OptionsButton"));
    auto* options = frame_->findChild<app::OptionsForm*>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(pressF1(options, options->OkayButton)->pageTitle().toStdString(), "Options");
    options->CancelButton->click();
    QApplication::processEvents();

    QStringList walked;
    for (const app::EditorLaunch& launch : app::editorLaunches()) {
        if (!launch.open) continue;  // not built
        ASSERT_TRUE(kEditorPageTitles.count(launch.button)) << launch.button.toStdString() << " has no page title here";
        const QStringList boxes = press(launch.button);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        QMdiSubWindow* editor = activeEditor();
        ASSERT_NE(editor, nullptr) << launch.button.toStdString();
        // F1 from a control deep inside the window, and from the window itself.
        QWidget* control = editor->findChild<QPushButton*>(QStringLiteral("CloseButton"));
        help = pressF1(editor, control);
        expectFreeStanding(help);
        EXPECT_EQ(help->pageTitle().toStdString(), kEditorPageTitles.at(launch.button).toStdString())
            << launch.button.toStdString();
        EXPECT_EQ(help->page().toStdString(), ChildWindow::helpPageFor(editor->objectName()).toStdString());
        // The editor stays open and the title screen stays disabled.
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->isEnabled());
        EXPECT_FALSE(frame_->titleScreen()->isEnabled());
        walked << editor->objectName();
        editor->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(walked.size(), int(kEditorPageTitles.size())) << walked.join(", ").toStdString();
}

TEST_F(HelpTest, ClosingTheHelpWindowLeavesTheEditorAndItsTablesAlone) {
    press(QStringLiteral("MonsterEditorButton"));
    QMdiSubWindow* editor = activeEditor();
    ASSERT_NE(editor, nullptr);
    const std::size_t monsters = app::variables().tables.MonsterTable.records.size();
    ASSERT_GT(monsters, 0u);
    HelpWindow* help = pressF1(editor);
    ASSERT_NE(help, nullptr);
    help->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(HelpWindow::instance(), nullptr);
    // The title screen's activation (which empties the tables and enables it) did not run.
    EXPECT_EQ(app::variables().tables.MonsterTable.records.size(), monsters);
    EXPECT_FALSE(frame_->titleScreen()->isEnabled());
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(HelpTest, BackForwardAndContentsMoveThroughThePages) {
    frame_->titleScreen()->button(QStringLiteral("HelpButton"))->click();
    HelpWindow* help = HelpWindow::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->page().toStdString(), "index.html");
    EXPECT_FALSE(help->BackButton->isEnabled());
    help->Browser->setSource(QUrl(QStringLiteral("qrc:/manual/troubleshooting.html")));
    EXPECT_EQ(help->pageTitle().toStdString(), "When something goes wrong");
    ASSERT_TRUE(help->BackButton->isEnabled());
    help->BackButton->click();
    EXPECT_EQ(help->pageTitle().toStdString(), "Contents");
    ASSERT_TRUE(help->ForwardButton->isEnabled());
    help->ForwardButton->click();
    EXPECT_EQ(help->page().toStdString(), "troubleshooting.html");
    help->ContentsButton->click();
    EXPECT_EQ(help->page().toStdString(), "index.html");
}

TEST_F(HelpTest, HelpFileOpensTheContentsUnlessTheUsersOwnHelpFileIsThere) {
    EXPECT_NE(dynamic_cast<app::ManualHelpViewer*>(&app::helpViewer()), nullptr);
    const QStringList boxes = press(QStringLiteral("HelpButton"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    HelpWindow* help = HelpWindow::instance();
    expectFreeStanding(help);
    EXPECT_EQ(help->pageTitle().toStdString(), "Contents");
    // The title screen is neither disabled nor activated again by it.
    EXPECT_TRUE(frame_->titleScreen()->isEnabled());

    // A help file of the user's own in the current directory is opened as before.
    QFile own(QStringLiteral("T2editor.hlp"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    EXPECT_NE(dynamic_cast<app::DesktopHelpViewer*>(&app::helpViewer()), nullptr);
    QFile::remove(QStringLiteral("T2editor.hlp"));
}

TEST_F(HelpTest, TheScreenShotButtonOpensItsPageWithEveryWindowsPicture) {
    const QStringList boxes = press(QStringLiteral("MapButton"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    HelpWindow* help = HelpWindow::instance();
    expectFreeStanding(help);
    EXPECT_EQ(help->pageTitle().toStdString(), "View Map Editor Screen-shot");
    const QString text = help->Browser->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("not part of this program"))) << text.toStdString();
    // The gallery: a picture of the title screen, the options window and every editor.
    const QString html = readPage(QStringLiteral("screen-shot.html"));
    QStringList stems{QStringLiteral("title-screen"), QStringLiteral("options-form")};
    for (const app::EditorLaunch& launch : app::editorLaunches()) {
        if (!launch.open) continue;
        press(launch.button);
        QMdiSubWindow* editor = activeEditor();
        ASSERT_NE(editor, nullptr);
        stems << stemOf(editor->objectName());
        editor->close();
        QApplication::processEvents();
    }
    for (const QString& stem : stems)
        EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("src=\"pictures/%1-\\d+\\.png\"").arg(stem))))
            << stem.toStdString() << " is not in the gallery";
}

// Every window the title screen opens has a picture of each of its pages (and
// of the window its "Bytes" button opens) on its page of the manual, and every
// picture shows a window that exists.
TEST_F(HelpTest, EveryWindowHasPicturesOfAllItsPagesAndEveryPictureAWindow) {
    std::map<QString, int> pagesOf{{QStringLiteral("title-screen"), 1}, {QStringLiteral("options-form"), 1}};
    for (const app::EditorLaunch& launch : app::editorLaunches()) {
        if (!launch.open) continue;
        press(launch.button);
        QMdiSubWindow* editor = activeEditor();
        ASSERT_NE(editor, nullptr) << launch.button.toStdString();
        int pages = 1;
        if (auto* tabs = editor->findChild<QTabWidget*>()) {
            pages = 0;
            for (int i = 0; i < tabs->count(); ++i) pages += tabs->isTabVisible(i) ? 1 : 0;
        }
        if (editor->findChild<QPushButton*>(QStringLiteral("BytesButton"))) ++pages;
        pagesOf[stemOf(editor->objectName())] = pages;
        editor->close();
        QApplication::processEvents();
    }
    QStringList problems;
    const QRegularExpression pictureName(QStringLiteral("^pictures/(.+)-(\\d+)\\.png$"));
    std::map<QString, QSet<int>> pictures;
    for (const QString& file : manualFiles(QStringLiteral(".png"))) {
        const auto m = pictureName.match(file);
        if (!m.hasMatch() || !pagesOf.count(m.captured(1)))
            problems << file + QStringLiteral(" shows no window that exists");
        else
            pictures[m.captured(1)] << m.captured(2).toInt();
    }
    for (const auto& [stem, pages] : pagesOf) {
        const QString page = readPage(pageShowing(stem));
        if (page.isEmpty()) problems << stem + QStringLiteral(" has no page in the manual");
        for (int n = 1; n <= pages; ++n) {
            const QString picture = QStringLiteral("pictures/%1-%2.png").arg(stem).arg(n);
            if (!pictures[stem].contains(n)) problems << picture + QStringLiteral(" is missing");
            if (!page.contains(QStringLiteral("src=\"%1\"").arg(picture)))
                problems << pageShowing(stem) + QStringLiteral(" does not show ") + picture;
        }
        if (pictures[stem].size() > pages)
            problems << stem + QStringLiteral(" has more pictures than the window has pages");
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace
}  // namespace tavrel::editors::test
