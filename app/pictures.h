// The pictures of the shell, drawn at run time: the main frame's background, the
// program's emblem and the title screen's corner pictures.
#pragma once

#include <QPixmap>

namespace tavrel::app {

// A tile of the main frame's background.
QPixmap backgroundTile();
// The program's emblem: a shield bearing a "T".
QPixmap programIcon(int size);
// One of the title screen's four corner pictures (0 to 3).
QPixmap cornerPicture(int which, int size);

}  // namespace tavrel::app
