// Shared pieces of the shell's window tests: an isolated settings store, a
// fresh program state per test, and answering message boxes from the test.
#pragma once

#include "app/launcher.h"
#include "tests/support/temp_dir.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>

#include <gtest/gtest.h>

namespace tavrel::app::test {

// The store file the program must use: "Tavrel Customiser/Tavrel
// Customiser.conf" under the tests' XDG_CONFIG_HOME (a temporary folder).
QString storeFile();

// The stored text of `key` in section "Settings", or nothing when absent. Read
// straight from the file, not through the program's own reader.
std::optional<QString> stored(const QString& key);
// Writes `key` = `value` into the store the way a user editing the file would.
void storeRaw(const QString& key, const QString& value);

// Runs `action`, and while it runs answers every QMessageBox that opens by
// pressing `answer`. Returns the texts of the boxes in the order they opened.
QStringList answerMessageBoxes(const std::function<void()>& action,
                               QMessageBox::StandardButton answer = QMessageBox::Ok);

// Writes tdataN.tvl files (a few bytes each) into `dir`.
void writeDataFiles(const std::filesystem::path& dir, std::initializer_list<int> numbers);

// Each test starts from an empty store, default program-wide values, the
// desktop help viewer, no editor windows, and a fresh temporary directory as
// the current directory (the install directory of a frame made in the test).
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    tavrel::test::TempDir install_;
    QString install() const;

private:
    QString previousDirectory_;
    std::vector<EditorLaunch> launches_;
};

}  // namespace tavrel::app::test
