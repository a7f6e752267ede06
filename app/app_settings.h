// The persisted settings: six text values in section "Settings" of the per-user
// store of "Tavrel Customiser" (on Linux the file
// $XDG_CONFIG_HOME/Tavrel Customiser/Tavrel Customiser.conf).
#pragma once

#include "app/variables.h"

#include <QString>

namespace tavrel::app {

namespace keys {
inline const QString InstallDirectory = QStringLiteral("Install Directory");
inline const QString GameIDirectory = QStringLiteral("Tavrel Directory");
inline const QString GameIIDirectory = QStringLiteral("Tavrel 2 Directory");
inline const QString GameVersion = QStringLiteral("Tavrel Version");
inline const QString GameIIVersion = QStringLiteral("Tavrel 2 Version");
inline const QString LevelEdit = QStringLiteral("Level Edit");
}  // namespace keys

class AppSettings {
public:
    // The stored text of a key, or `fallback` when the key is absent.
    static QString read(const QString& key, const QString& fallback);
    // Writes the keys given; false when the store could not be written.
    static bool write(const QList<QPair<QString, QString>>& values);

    // The file that holds the store, for messages.
    static QString storeFileName();

    // Start-up: writes "Install Directory" = `currentDirectory`, reads it back,
    // then reads the other five keys with their defaults.
    static void readAtStartUp(Variables& v, const QString& currentDirectory);
    // The options window's Apply and Okay: every key but "Install Directory".
    static bool writeOptions(const Variables& v);
    // Closing the main frame writes all six keys; the title screen's Exit button
    // all but "Tavrel 2 Version".
    static bool writeAtExit(const Variables& v, bool withGameIIVersion);
    // The options window's Cancel: reads the version and both directories back.
    static void readBackVersionAndDirectories(Variables& v);

    // Conversions of stored text. A text that is not a number (or not one of the
    // key's values) gives the default, so a hand-edited store cannot stop the
    // program or move the file positions.
    static qint16 toGameVersion(const QString& text);
    static qint16 toGameIIVersion(const QString& text);
    static bool toLevelEdit(const QString& text);
    static QString fromBool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
};

}  // namespace tavrel::app
