// tavrel-data: the game's data files as JSON, through the editor's own readers
// and writers (see command.cpp).
#include "command.h"

int main(int argc, char** argv) { return tavrel::data::runCommand(argc, argv); }
