// The progress window and the about and credits windows.
#include "app/about_box.h"
#include "app/credits_form.h"
#include "app/main_form.h"
#include "app/progress_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "tests/app/app_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

namespace tavrel::app::test {
namespace {

// Each case is (total, done, expected text). The text is the whole-number floor of done as a
// percent of total, and it is capped at 100. For example, 1000 of 3000 is 33.3, shown as "33%",
// and 25 of 10 is shown as "100%". The two-billion cases use values whose product with 100 is
// beyond the qint32 range.
TEST(ProgressText, IsTheWholePercentOfDoneCappedAtTheTotal) {
    const struct {
        qint32 total, done;
        const char* text;
    } cases[] = {
        {3000, 1000, "33%"}, {3, 2, "66%"},     {200, 199, "99%"}, {10, 10, "100%"}, {10, 25, "100%"},
        {7, 0, "0%"},        {2000000000, 1999999999, "99%"},      {2000000000, 2000000000, "100%"},
        // Where 100 / total × done in doubles falls just short of a whole number
        // (97 of 97 gives 99.99999999999999), the text is still that number.
        {97, 97, "100%"},    {194, 97, "50%"},  {195, 117, "60%"},
    };
    // The streamed total and done name the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(ProgressForm::progressText(c.total, c.done), c.text) << c.total << " " << c.done;
}

using ProgressWindowTest = ShellTest;

TEST_F(ProgressWindowTest, ShowsTheProgressWithABusyPointerUntilItCloses) {
    MainForm frame;
    frame.show();
    // There must be no override cursor before the window opens, so the later checks show that
    // showIn itself set the wait cursor.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // The total comes from the shared variables, so it is set before the window opens and shows
    // progress against it.
    variables().ProgressTotal = 3000;
    ProgressForm* form = ProgressForm::showIn(frame.mdiArea());
    EXPECT_EQ(form->objectName(), "ProgressForm");
    EXPECT_EQ(form->windowTitle(), "Accessing File . . .");
    ASSERT_NE(form->findChild<QLineEdit*>("ProgressBar1"), nullptr);
    EXPECT_TRUE(form->ProgressBar1->font().bold());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A third of 3000 gives "33%", following the same floor rule as the table above.
    form->showProgress(1000);
    EXPECT_EQ(form->ProgressBar1->text(), "33%");
    // A count past the total is stored as the total (3000 here) and shown as "100%".
    form->showProgress(5000);
    EXPECT_EQ(variables().ProgressDone, 3000);
    EXPECT_EQ(form->ProgressBar1->text(), "100%");

    // Closing the window must remove the wait cursor that showIn set.
    form->close();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The progress window opens over an editor; when it closes the editor must be
// the active, topmost window again, not the title screen behind it.
TEST_F(ProgressWindowTest, ClosingItReturnsToTheEditorThatOpenedIt) {
    // The frame is shown so that activation and stacking order among the subwindows take effect.
    MainForm frame;
    frame.show();
    auto* editor = new ChildWindow;
    editor->setContent(new QWidget);
    // The editor opens through the title screen, so it is the active subwindow before the progress
    // window appears.
    frame.titleScreen()->openChild(editor);
    variables().ProgressTotal = 10;
    ProgressForm* form = ProgressForm::showIn(frame.mdiArea());
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), form);
    form->close();
    // Lets pending activation events run, since the editor is made active again only after the
    // close has been processed.
    QApplication::processEvents();
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), editor);
    EXPECT_EQ(frame.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), editor);
    // The title screen is expected to stay disabled while the editor it opened remains open.
    EXPECT_FALSE(frame.titleScreen()->isEnabled());
}

using AboutAndCreditsTest = ShellTest;

TEST_F(AboutAndCreditsTest, ShowTheVersionTextAndTheirFixedTexts) {
    AboutBox about;
    EXPECT_EQ(about.objectName(), "AboutBox");
    // The title and the version label share one text.
    EXPECT_EQ(about.windowTitle(), "Tavrel Customiser v1.80");
    QStringList texts;
    for (QLabel* l : about.findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Tavrel Customiser v1.80"));
    EXPECT_TRUE(texts.contains("Support for this editor covers Tavrel I, v1.1 and Tavrel II up to version 0.875 - it "
                               "should also cover the next release 0.876 as I doubt there will be too much changed."));
    ASSERT_NE(about.findChild<QPushButton*>("Back"), nullptr);
    EXPECT_EQ(about.Back->text(), "&Okay");

    // The credits form gets a plain parent widget, which lets the test check that it still opens
    // as a separate top-level window.
    QWidget frame;
    auto* credits = new CreditsForm(&frame);
    EXPECT_EQ(credits->objectName(), "CreditsForm");
    EXPECT_EQ(credits->windowTitle(), "Tavrel Customiser v1.80");
    EXPECT_TRUE(credits->isWindow());
    // The credits window has neither a close button nor minimise and maximise buttons in its title
    // bar.
    EXPECT_FALSE(credits->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(credits->windowFlags() & Qt::WindowMinMaxButtonsHint);
    texts.clear();
    for (QLabel* l : credits->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Credits . . ."));
    ASSERT_NE(credits->findChild<QPushButton*>("BackButton"), nullptr);
    EXPECT_EQ(credits->BackButton->text(), "&Back");
}

}  // namespace
}  // namespace tavrel::app::test
