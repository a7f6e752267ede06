// The whole tavrel-data command line: main() is this, and a test may run a
// command in its own process.
#pragma once

namespace tavrel::data {

// Parses the arguments and runs the command; returns the exit status.
int runCommand(int argc, char** argv);

}  // namespace tavrel::data
