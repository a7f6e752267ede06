// Offering recovery copies back: the question at start-up after a run that did
// not end normally, and the list of File > "Recover Unsaved Changes…".
#pragma once

#include "formats/recovery.h"

namespace tavrel::app {

class TitleScreen;

// Asks, one copy after another, about the copies of the directory, game and
// version in use that a run which did not end normally left (written while a
// window had unsaved changes, by a run that no longer runs), until one is
// opened: "Open", "Discard" (removes it) or "Later" (asks again at the next
// start). Copies that Close or Exit dropped are not offered here.
void offerRecoveredChanges(TitleScreen* title);

// Lists every copy of the directory, game and version in use by file and date
// and opens the one picked.
void chooseRecoveredChanges(TitleScreen* title);

// Opens the copy's window as its title-screen button does and gives it the
// copy's changes. False when no window opened.
bool openRecovered(TitleScreen* title, const RecoveryCopy& copy);

}  // namespace tavrel::app
