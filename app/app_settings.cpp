/*
 * Keeps the editor's settings as text values under one group of the per-user native QSettings
 * store. The store is named after the program title, which serves as both organisation and
 * application name. Every call opens the store afresh, so nothing is cached between a write and a
 * later read. The start-up, options and exit functions each list the keys they touch. Numbers and
 * the flag are read back through parsers that range-check the text and fall back to a default.
 */
#include "app/app_settings.h"

#include "app/version.h"

#include <QSettings>

namespace tavrel::app {
namespace {

const QString kSection = QStringLiteral("Settings");

QSettings openStore() {
    const QString name = QString::fromLatin1(kProgramTitle);
    // Using the same name for organisation and application gives one store per user for the
    // program.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}

// A whole decimal number within [lo, hi], else `fallback`.
qint16 toNumber(const QString& text, qint16 lo, qint16 hi, qint16 fallback) {
    // Surrounding blanks are ignored and the range is checked before the cast: for the range 0 to
    // 2, " 2 " gives 2, while "3" or "abc" gives `fallback`.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= lo && n <= hi ? static_cast<qint16>(n) : fallback;
}

}  // namespace

QString AppSettings::read(const QString& key, const QString& fallback) {
    QSettings s = openStore();
    s.beginGroup(kSection);
    const QVariant value = s.value(key);
    // An invalid value means the key is absent from the group.
    if (!value.isValid()) return fallback;
    // A hand-edited text holding an unquoted comma comes back as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool AppSettings::write(const QList<QPair<QString, QString>>& values) {
    QSettings s = openStore();
    s.beginGroup(kSection);
    for (const auto& [key, value] : values) s.setValue(key, value);
    // sync() pushes the values to the file now, so status() reports a failed write to this call
    // rather than to a later one.
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

QString AppSettings::storeFileName() { return openStore().fileName(); }

void AppSettings::readAtStartUp(Variables& v, const QString& currentDirectory) {
    // The current directory is written first, so the read that follows gets it back; if that write
    // failed, it gets the older stored value or the same directory as fallback.
    write({{keys::InstallDirectory, currentDirectory}});
    v.InstallDirectory = read(keys::InstallDirectory, currentDirectory);
    v.GameIDirectory = read(keys::GameIDirectory, kNoDirectory);
    v.GameIIDirectory = read(keys::GameIIDirectory, kNoDirectory);
    // A missing key becomes "0" and then 0; Tavrel 2 Version defaults to "1".
    v.GameVersion = toGameVersion(read(keys::GameVersion, QStringLiteral("0")));
    v.LevelEdit = toLevelEdit(read(keys::LevelEdit, QStringLiteral("False")));
    v.GameIIVersion = toGameIIVersion(read(keys::GameIIVersion, QStringLiteral("1")));
}

bool AppSettings::writeOptions(const Variables& v) {
    return write({{keys::GameVersion, QString::number(v.GameVersion)},
                  {keys::GameIDirectory, v.GameIDirectory},
                  {keys::GameIIDirectory, v.GameIIDirectory},
                  {keys::GameIIVersion, QString::number(v.GameIIVersion)},
                  {keys::LevelEdit, fromBool(v.LevelEdit)}});
}

bool AppSettings::writeAtExit(const Variables& v, bool withGameIIVersion) {
    QList<QPair<QString, QString>> values{{keys::GameIDirectory, v.GameIDirectory},
                                          {keys::GameIIDirectory, v.GameIIDirectory},
                                          {keys::GameVersion, QString::number(v.GameVersion)},
                                          {keys::InstallDirectory, v.InstallDirectory},
                                          {keys::LevelEdit, fromBool(v.LevelEdit)}};
    // Without it, five keys are written and Tavrel 2 Version keeps its stored text.
    if (withGameIIVersion) values.append({keys::GameIIVersion, QString::number(v.GameIIVersion)});
    return write(values);
}

void AppSettings::readBackVersionAndDirectories(Variables& v) {
    v.GameVersion = toGameVersion(read(keys::GameVersion, QStringLiteral("0")));
    v.GameIDirectory = read(keys::GameIDirectory, kNoDirectory);
    v.GameIIDirectory = read(keys::GameIIDirectory, kNoDirectory);
}

// Accepts only 0 to 2; "5" or "x" gives 0.
qint16 AppSettings::toGameVersion(const QString& text) { return toNumber(text, 0, 2, 0); }

// Accepts only 0 or 1; "7" gives 1.
qint16 AppSettings::toGameIIVersion(const QString& text) { return toNumber(text, 0, 1, 1); }

// "true" and "FALSE" match whatever the letter case; otherwise a number counts as true when
// nonzero ("-1" is true, "0" is false), and any other text, such as "yes", is false.
bool AppSettings::toLevelEdit(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n != 0 : false;
}

}  // namespace tavrel::app
