/*
 * Gives the shell's window tests a private settings store and data folder, direct access to the
 * store file, automatic answers to message boxes, and small data files. It also provides a fixture
 * that resets program-wide state around each test. The two XdgHome objects are built during static
 * initialisation, so the variables point at temporary folders before any test runs.
 */
#include "tests/app/app_test_support.h"

#include "app/help.h"
#include "app/variables.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <cstdlib>
#include <stdexcept>

namespace tavrel::app::test {
namespace {

// XDG_CONFIG_HOME must point at the temporary folder before the first settings
// store is opened, so it is set while the program's statics are made; so is
// XDG_DATA_HOME, where the windows keep their recovery copies: no test writes
// into the user's own folders.
struct XdgHome {
    std::filesystem::path dir;
    XdgHome(const char* variable, const char* prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder; setenv then
        // overwrites any value already set.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        setenv(variable, tmpl.c_str(), 1);
    }
    ~XdgHome() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during static destruction.
        std::filesystem::remove_all(dir, ec);
    }
};
const XdgHome g_configHome("XDG_CONFIG_HOME", "tavrel-app-config");
const XdgHome g_dataHome("XDG_DATA_HOME", "tavrel-app-data");

}  // namespace

QString storeFile() {
    return QDir(QString::fromStdString(g_configHome.dir.string()))
        .filePath(QStringLiteral("Tavrel Customiser/Tavrel Customiser.conf"));
}

std::optional<QString> stored(const QString& key) {
    // A fresh QSettings per call reads the file as it is now, including anything the program wrote
    // since the last call.
    QSettings file(storeFile(), QSettings::IniFormat);
    const QVariant v = file.value(QStringLiteral("Settings/") + key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

void storeRaw(const QString& key, const QString& value) {
    QSettings file(storeFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("Settings/") + key, value);
    // sync puts the value on disk before returning, so the program reads it on its next load.
    file.sync();
}

QStringList answerMessageBoxes(const std::function<void()>& action, QMessageBox::StandardButton answer) {
    QStringList texts;
    QTimer timer;
    timer.setInterval(5);
    // The timer fires inside the event loop that a modal box runs while action is blocked. The
    // answered property keeps a closing box from being counted twice, and a box without the
    // requested button is rejected.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        texts << box->text();
        if (QAbstractButton* b = box->button(answer))
            b->click();
        else
            box->reject();
    });
    timer.start();
    action();
    timer.stop();
    return texts;
}

void writeDataFiles(const std::filesystem::path& dir, std::initializer_list<int> numbers) {
    std::filesystem::create_directories(dir);
    // Each file holds five bytes led by its own number; for example 3 gives tdata3.tvl with 3, 0,
    // 1, 2, 0xFF.
    for (int n : numbers)
        tavrel::test::writeBytes(dir / ("tdata" + std::to_string(n) + ".tvl"),
                                 {std::uint8_t(n), 0, 1, 2, 0xFF});
}

void ShellTest::SetUp() {
    QFile::remove(storeFile());
    variables() = Variables{};
    setHelpViewer(nullptr);
    // Saved here and put back in TearDown, so editor launches changed by one test do not reach the
    // next.
    launches_ = editorLaunches();
    previousDirectory_ = QDir::currentPath();
    // A failed ASSERT_TRUE in SetUp ends the test before its body runs.
    ASSERT_TRUE(QDir::setCurrent(install()));
}

void ShellTest::TearDown() {
    QDir::setCurrent(previousDirectory_);
    editorLaunches() = launches_;
    setHelpViewer(nullptr);
}

QString ShellTest::install() const { return QString::fromStdString(install_.path().string()); }

}  // namespace tavrel::app::test
