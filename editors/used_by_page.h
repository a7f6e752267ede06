// The "Used by" page of the item, monster and spell editors: every place in the
// other data files that refers to the record picked, from the shared reference
// index (formats/references.h).
//
// The page reads the files it needs beyond the window's own (the characters,
// monsters and store for items; the characters and confinement for monsters;
// the items for spells) when the window reads its own file, that is when it
// opens and on Re-load. A missing or unreadable file is one line on the page;
// it never stops the window.
#pragma once

#include "formats/read_warning.h"
#include "formats/references.h"

#include <QListWidget>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <vector>

class QTabWidget;

namespace tavrel::editors {

class UsedByPage : public QWidget {
    Q_OBJECT
public:
    // Makes the page for records of `target` and puts it into `tabs` as "Used
    // by", right after `lastPage` (the window's own last page).
    static UsedByPage* insertAfter(QTabWidget* tabs, QWidget* lastPage, tavrel::ReferenceTarget target);

    // Reads the other files from `dir` and indexes them against the window's
    // own table, which it has just read. The list then shows no record.
    void load(const std::filesystem::path& dir, const tavrel::GameVersion& version, const tavrel::ItemTable& own);
    void load(const std::filesystem::path& dir, const tavrel::GameVersion& version, const tavrel::MonsterTable& own);
    void load(const std::filesystem::path& dir, const tavrel::GameVersion& version, const tavrel::SpellTable& own);

    // Shows the places that refer to record `record` (1-based table index);
    // 0: no record is picked.
    void showRecord(std::size_t record);

    // The line the list shows for one place: the kind of record, its number and
    // name, and the place ("Character 12 "Aldric": possession slot 3, equipped").
    static QString placeText(const tavrel::ReferencePlace& place);

    QListWidget* UsedByList = nullptr;

private:
    UsedByPage(tavrel::ReferenceTarget target, QWidget* parent = nullptr);
    void index(const tavrel::ReferenceFiles& files, const tavrel::ReferenceSources& sources);

    tavrel::ReferenceTarget target_;
    tavrel::ReferenceIndex index_;
    QStringList problems_;  // one line per file that could not be read
};

}  // namespace tavrel::editors
