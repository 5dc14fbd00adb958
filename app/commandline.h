#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <optional>

class QCommandLineParser;

// canhub's own options and arguments; each new one is one line here.
void addProgramOptions(QCommandLineParser &parser);

// Answers --help, --help-all and --version, and says so when there is no
// display to show the window on, all before any GUI object exists: Qt ends
// the process when its platform finds no display. Returns the exit code
// when the program ends here, nothing when the window may start.
std::optional<int> answerBeforeGui(QCommandLineParser &parser, int argc, char *argv[]);

#endif // COMMANDLINE_H
