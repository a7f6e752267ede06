// Takes the manual's pictures: every window the title screen opens, each page of
// its tab control and the window its "Bytes" button opens, grabbed at the
// window's own size:
//   manual_shots OUTDIR GAME(1|2) DATADIR [RECORD_ROW [HELPDIR]]
// It opens the title screen, the options window and every editor that is built
// (through its title-screen button) on the data set in DATADIR (made by
// tavrel-sample-data), picks the entry RECORD_ROW (default 1) of each record list
// and writes OUTDIR/<page>-<n>.png, where <page> is the window's help page
// ("monster-editor") and n counts its pages from 1, the Bytes window last. On
// every Bytes view a byte of a field is picked, so its details show. One line per picture on
// stdout: file, window caption, page caption. The settings and the backups go to
// temporary folders, so the user's own are not touched. Run it under xvfb-run
// (scripts/manual-shots.sh). With HELPDIR it also grabs the help window on
// the contents and on a window's page into HELPDIR, for a look by eye.
//
// It also writes OUTDIR/<page>-bounds.html for every editor: each numeric box
// of the window with the bounds and the characters its rule takes, in either
// game version, read from the boxes' own bindings.
#include "app/help.h"
#include "app/launcher.h"
#include "app/main_form.h"
#include "app/options_form.h"
#include "app/title_screen.h"
#include "app/variables.h"
#include "editors/bytes_view.h"
#include "editors/record_list_box.h"
#include "fields/qt/numeric_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tavrel::app;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

QString stem(const QWidget* window) {
    QString page = ChildWindow::helpPageFor(window->objectName());
    page.chop(5);  // ".html"
    return page;
}

QString plain(QString caption) {
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption.toHtmlEscaped();
}

QString number(const tavrel::fields::Decimal& d) {
    return QString::fromStdString(d.text()).replace(QLatin1Char('-'), QChar(0x2212));
}

// The bounds that one commit (Enter, or leaving the box) tests, as the user reads them.
QString testsText(const std::vector<tavrel::fields::BoundTest>& tests) {
    using Kind = tavrel::fields::BoundTest::Kind;
    QString low, high;
    for (const tavrel::fields::BoundTest& t : tests) {
        QString& side = t.kind == Kind::AtLeast ? low : high;
        if (!side.isEmpty()) continue;
        side = t.bound ? number(*t.bound) : QStringLiteral("the value beside it");
    }
    if (low.isEmpty() && high.isEmpty()) return QStringLiteral("no bounds but the field's size");
    if (low.isEmpty()) return QStringLiteral("at most ") + high;
    if (high.isEmpty()) return QStringLiteral("at least ") + low;
    return low + QStringLiteral(" to ") + high;
}

// Enter's and leaving's bounds, once when they agree.
QString boundsText(const tavrel::fields::NumericFieldRule& rule) {
    using tavrel::fields::FieldEvent;
    const QString enter = testsText(rule.testsFor(FieldEvent::Enter));
    const QString leave = testsText(rule.testsFor(FieldEvent::Leave));
    QString t = enter == leave ? enter : enter + QStringLiteral(" (Enter), ") + leave + QStringLiteral(" (leaving the box)");
    if (rule.limits().extras.find('.') != std::string::npos) t += QStringLiteral("; a fraction is taken");
    return t;
}

// The page of the manual that lists every numeric box of `window` with its bounds.
bool writeBounds(QWidget* window, const QDir& out) {
    QHash<const QWidget*, QString> labels;
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy()) labels.insert(l->buddy(), plain(l->text()));
    auto* tabs = window->findChild<QTabWidget*>();
    Variables& v = variables();
    const qint16 game = v.GameVersion;
    // Rows by the order of the window's pages, each page's boxes in their order.
    std::vector<std::pair<int, QString>> rowsByPage;
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        const tavrel::fields::NumericField* field = tavrel::fields::NumericField::of(box);
        if (!field || box->isReadOnly()) continue;
        QString page, group;
        int pageIndex = 0;
        for (QWidget* w = box; w && w != window; w = w->parentWidget()) {
            if (auto* g = qobject_cast<QGroupBox*>(w); g && group.isEmpty()) group = plain(g->title());
            if (tabs && page.isEmpty() && tabs->indexOf(w) >= 0) {
                pageIndex = tabs->indexOf(w);
                page = plain(tabs->tabText(pageIndex));
            }
        }
        QString name = labels.value(box);
        if (name.isEmpty()) name = plain(box->accessibleName());
        if (name.isEmpty()) name = box->objectName().toHtmlEscaped();
        v.GameVersion = 1;
        const QString first = boundsText(field->rule());
        v.GameVersion = 2;
        const QString second = boundsText(field->rule());
        const int length = field->rule().maxLength();
        v.GameVersion = game;
        const QString bounds =
            first == second ? first : first + QStringLiteral(" (Tavrel I), ") + second + QStringLiteral(" (Tavrel II)");
        rowsByPage.emplace_back(pageIndex, QStringLiteral("<tr>") + (tabs ? QStringLiteral("<td>%1</td>").arg(page) : QString()) +
                QStringLiteral("<td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                    .arg(group, name, bounds, length > 0 ? QString::number(length) : QStringLiteral("any")));
    }
    std::stable_sort(rowsByPage.begin(), rowsByPage.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString rows;
    for (const auto& row : rowsByPage) rows += row.second;
    if (rows.isEmpty()) return true;
    const QString stemName = stem(window);
    const QString title = window->windowTitle().toHtmlEscaped() + QStringLiteral(": the bounds of every box");
    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\n"
        "<p><a href=\"index.html\">Contents</a> &gt; <a href=\"%2.html\">%3</a></p>\n<h1>%1</h1>\n"
        "<p>Every box that takes a number keeps it between these bounds: a number above the highest becomes the "
        "highest, one below the lowest the lowest, when you press Enter or leave the box. Where Enter and leaving "
        "the box test different bounds, both are given; \"the value beside it\" is the box it pairs with (a lowest "
        "value is never above its highest). Where the two games differ, Tavrel I and Tavrel II are named. The last "
        "column is how many characters you can type into the box. See <a href=\"editing.html\">How every editor "
        "works</a> for the rule; this page is made from the window's own boxes by "
        "<code>scripts/manual-shots.sh</code>.</p>\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n"
        "<tr>%4<th>Group</th><th>Box</th><th>Bounds</th><th>Characters</th></tr>\n%5</table>\n"
        "</body></html>\n")
                             .arg(title, stemName, window->windowTitle().toHtmlEscaped(),
                                  tabs ? QStringLiteral("<th>Page</th>") : QString(), rows);
    QFile f(out.filePath(stemName + QStringLiteral("-bounds.html")));
    if (!f.open(QIODevice::WriteOnly) || f.write(html.toUtf8()) < 0) return false;
    std::printf("%s\t%s\tbounds\n", qPrintable(QFileInfo(f).fileName()), qPrintable(window->windowTitle()));
    return true;
}

// Picks the first byte of a field after the record's first line, so the view
// shows a field's details as a click would.
void pickAField(QWidget* window) {
    for (auto* view : window->findChildren<tavrel::editors::BytesView*>()) {
        const std::size_t size = view->record().now.size();
        for (std::size_t o = std::min<std::size_t>(16, size); o < size; ++o)
            if (view->markAt(o) == tavrel::editors::BytesView::Mark::Field) {
                view->pickByte(o);
                break;
            }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config, install;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: manual_shots OUTDIR GAME DATADIR [RECORD_ROW]\n");
        return 2;
    }
    const QDir out(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const int game = std::atoi(argv[2]);
    const QString data = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    const int row = argc > 4 ? std::atoi(argv[4]) : 1;
    QDir::setCurrent(install.path());

    MainForm frame;
    frame.setEndProgram([] {});
    frame.resize(1600, 1200);
    frame.show();
    Variables& v = variables();
    // The options window's Cancel reads the (empty) store back: the choice is made again after it.
    auto choose = [&] {
        v.GameVersion = static_cast<qint16>(game);
        (game == 1 ? v.GameIDirectory : v.GameIIDirectory) = data;
        frame.titleScreen()->Form_Activate();
        settle();
    };
    choose();

    int failures = 0;
    // `owner`: the editor whose page shows the picture, when `window` is one of its own windows.
    auto shoot = [&](QWidget* window, int n, const QString& pageCaption, QWidget* owner = nullptr) {
        const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(stem(owner ? owner : window)).arg(n));
        // Lossless, with the strongest compression.
        const bool ok = window->grab().toImage().convertToFormat(QImage::Format_RGB888).save(file, "PNG", 0);
        if (!ok) ++failures;
        std::printf("%s\t%s\t%s%s\n", qPrintable(QFileInfo(file).fileName()), qPrintable(window->windowTitle()),
                    qPrintable(pageCaption), ok ? "" : "\tNOT WRITTEN");
    };
    auto active = [&]() -> QMdiSubWindow* {
        QMdiSubWindow* w = frame.mdiArea()->activeSubWindow();
        return w && w != frame.titleScreen() ? w : nullptr;
    };

    shoot(frame.titleScreen(), 1, QString());
    frame.titleScreen()->button(QStringLiteral("OptionsButton"))->click();
    settle();
    if (auto* options = frame.findChild<OptionsForm*>()) {
        shoot(options, 1, QString());
        options->CancelButton->click();
        settle();
    }
    choose();

    for (const EditorLaunch& launch : editorLaunches()) {
        if (!launch.open) continue;  // not built
        frame.titleScreen()->button(launch.button)->click();
        settle();
        QMdiSubWindow* editor = active();
        if (!editor) {
            std::fprintf(stderr, "%s opened no window\n", qPrintable(launch.button));
            ++failures;
            continue;
        }
        for (auto* list : editor->findChildren<tavrel::editors::RecordListBox*>()) {
            const int r = list->count() > row ? row : 0;
            if (list->count() == 0) continue;
            list->setCurrentRow(r);
            emit list->picked(list->recordAt(r));
        }
        settle();
        if (!writeBounds(editor, out)) ++failures;
        auto* tabs = editor->findChild<QTabWidget*>();
        int n = 0;
        if (!tabs) {
            shoot(editor, ++n, QString());
        } else {
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isTabVisible(page)) continue;
                tabs->setCurrentIndex(page);
                settle();
                pickAField(tabs->widget(page));
                settle();
                shoot(editor, ++n, tabs->tabText(page).remove(QLatin1Char('&')));
            }
        }
        if (auto* bytes = editor->findChild<tavrel::editors::BytesButton*>()) {
            bytes->click();
            settle();
            if (QDialog* window = bytes->bytesWindow()) {
                pickAField(window);
                settle();
                shoot(window, ++n, QString(), editor);
                window->close();
                settle();
            } else {
                std::fprintf(stderr, "%s: its Bytes button opened no window\n", qPrintable(editor->windowTitle()));
                ++failures;
            }
        }
        editor->close();
        settle();
    }
    if (argc > 5) {
        const QDir helpOut(QString::fromLocal8Bit(argv[5]));
        for (const char* page : {"index.html", "monster-editor.html", "screen-shot.html"}) {
            HelpWindow* help = HelpWindow::showManualPage(QString::fromLatin1(page));
            settle();
            const QString file = helpOut.filePath(QStringLiteral("help-window-%1.png").arg(QString::fromLatin1(page).chopped(5)));
            if (!help->grab().save(file)) ++failures;
            std::printf("%s\t%s\n", qPrintable(file), qPrintable(help->windowTitle()));
        }
    }
    return failures == 0 ? 0 : 1;
}
