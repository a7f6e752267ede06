/*
 * Keeps the one program-wide Variables instance, made on first call and kept for the run, and
 * converts between QString paths and std::filesystem paths through Qt's file-name encoding.
 */
#include "app/variables.h"

#include <QFile>

namespace tavrel::app {

Variables& variables() {
    static Variables v;
    return v;
}

void emptyTables() { variables().tables = Tables{}; }

void setDataDirectoryForEditor() {
    Variables& v = variables();
    v.DataDirectory = v.GameIIDirectory;
    // Any version but 1, including 0 for none chosen, leaves the Tavrel II directory in use.
    if (v.GameVersion == 1) v.DataDirectory = v.GameIDirectory;
}

std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

std::filesystem::path dataDirectoryPath() {
    const QString& dir = variables().DataDirectory;
    return dir.isEmpty() ? std::filesystem::path("/") : toPath(dir);
}

std::filesystem::path installDirectoryPath() { return toPath(variables().InstallDirectory); }

}  // namespace tavrel::app
